/** The texts that travel between installations, which people copy and paste. */
import { useId, useState } from "preact/hooks";

import { answerInvite, projectInvite, submitArtifact } from "../api/collective";
import { type LocalGraph, listLocalGraphs, nameOfOwner, personalGraph } from "../api/identities";
import { Session } from "../api/session";
import { Button, Form, Select, TextArea } from "../components/controls";
import { Card } from "../components/surfaces";
import { Load, Progress, useReturns, useTask } from "../components/task";

/** A sealed text, selectable and copyable as a whole. */
export function SealedText({ label, text }: { label: string; text: string }) {
  const id = useId();
  const [copied, setCopied] = useState(false);
  async function copy() {
    await navigator.clipboard.writeText(text);
    setCopied(true);
  }
  return (
    <div class="field stack tight">
      <label for={id}>{label}</label>
      <textarea id={id} class="sealed" readOnly rows={4} value={text} />
      <div class="row">
        <Button onClick={copy}>{copied ? "Copied" : "Copy"}</Button>
      </div>
    </div>
  );
}

/** The coordinator's half: the invite out, the artifacts in. */
export function Exchange({ project, onSubmitted }: { project: string; onSubmitted: () => void }) {
  const inviting = useTask();
  const submitting = useTask();
  const [invite, setInvite] = useState("");
  const [artifact, setArtifact] = useState("");
  const makeInvite = () =>
    inviting.run("Sealing the invite", async () => setInvite(await projectInvite(project)));
  const submit = () =>
    submitting.run("Checking the artifact", async () => {
      const submitted = await submitArtifact(project, artifact);
      setArtifact("");
      onSubmitted();
      return `${submitted.participant}'s assessment of ${submitted.options_recorded} options is recorded.`;
    });
  return (
    <Card
      title="Participants elsewhere"
      about="Someone whose graph is on another installation assesses the invite there and sends back a sealed artifact. The seal shows damage or editing; it does not prove who sent it."
    >
      <div class="row">
        <Button onClick={makeInvite} disabled={inviting.busy}>
          Create invite
        </Button>
      </div>
      <Progress task={inviting} />
      {invite && <SealedText label="Invite" text={invite} />}
      <Form onSubmit={submit}>
        <TextArea
          label="Sealed artifact"
          required
          rows={4}
          value={artifact}
          onChange={setArtifact}
        />
        <Progress task={submitting} />
        <div>
          <Button disabled={submitting.busy}>Submit artifact</Button>
        </div>
      </Form>
    </Card>
  );
}

/** The session on the graph that the person chose, which is this tab's unless it is another's. */
async function sessionOn(graph: string, session: Session) {
  if (graph === session.keyOwner) return session;
  const identity = {
    velmora_mode: "individual" as const,
    contributor_tag: "",
    active_db: personalGraph(graph),
  };
  return Session.open(identity, { inPassing: true });
}

/** Several people may keep a graph on this machine, so the person says which one is theirs. */
function WhoseGraph(props: {
  graphs: LocalGraph[];
  chosen: string;
  onChoose: (graph: string) => void;
}) {
  if (props.graphs.length < 2) return null;
  return (
    <Select
      label="Which graph is yours?"
      hint="The assessment is made on it, and the coordinator records it under its name."
      value={props.chosen}
      onChange={props.onChoose}
      options={props.graphs.map((local) => ({
        id: local.graph,
        name: nameOfOwner(local, props.graphs),
      }))}
    />
  );
}

/** The participant's half, on their own graph, among the graphs of this machine as they are now. */
export function AnswerInvite({ session }: { session: Session }) {
  const returns = useReturns();
  return (
    <Load doing="Listing the graphs on this machine" load={listLocalGraphs} again={returns}>
      {(graphs) => <InviteForm session={session} graphs={graphs} />}
    </Load>
  );
}

function InviteForm({ session, graphs }: { session: Session; graphs: LocalGraph[] }) {
  const task = useTask();
  const [invite, setInvite] = useState("");
  const [artifact, setArtifact] = useState("");
  const [graph, setGraph] = useState(session.keyOwner);
  const assess = () =>
    task.run("Assessing the options on your graph", async () =>
      setArtifact((await answerInvite(await sessionOn(graph, session), invite)).artifact),
    );
  return (
    <Card
      title="Answer an invite"
      about="Paste a coordinator's invite. Your graph stays here: only the assessment's summary goes back."
    >
      <Form onSubmit={assess}>
        <TextArea label="Invite" required rows={4} value={invite} onChange={setInvite} />
        <WhoseGraph graphs={graphs} chosen={graph} onChoose={setGraph} />
        <Progress task={task} />
        <div>
          <Button look="primary" disabled={task.busy}>
            Assess on my graph
          </Button>
        </div>
      </Form>
      {artifact && <SealedText label="Sealed artifact, for the coordinator" text={artifact} />}
    </Card>
  );
}
