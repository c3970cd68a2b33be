import "./decide.css";

import { useMemo, useState } from "preact/hooks";

import { type TeamOption, TeamDecideApi } from "../api/decide";
import type { Session } from "../api/session";
import { Chat } from "../components/chat";
import { Button, Form, TextArea, TextField } from "../components/controls";
import { useUnsentGuard } from "../components/message_box";
import { Badge, Card, Notice } from "../components/surfaces";
import { Load, Progress, useTask } from "../components/task";
import { Term } from "../components/term";
import { VerdictBadge } from "../components/verdict_badge";
import { useCounsel } from "./counsel";
import { severityWord } from "../api/verdicts";
import { endLabel } from "./words";

const percent = (share: number) => `${Math.round(share * 100)}%`;

function Assessed({ option }: { option: TeamOption }) {
  const retention = Object.entries(option.ks_fractions);
  const edits = Object.entries(option.recent_edits);
  return (
    <Card title={option.name}>
      <p class="finding-meta">
        <VerdictBadge code={option.verdict} track="organization" />
        <span class="muted">
          <Term word="KS distance" /> {option.ks_delta.toFixed(3)}
        </span>
        {option.revealed && <Badge tone="caution">revealed the context</Badge>}
      </p>
      {retention.length > 0 && (
        <ul class="impacts" aria-label={`Freedom that ${option.name} leaves each party`}>
          {retention.map(([agent, share]) => (
            <li>
              {agent} <span class="muted">keeps {percent(share)}</span>
            </li>
          ))}
        </ul>
      )}
      {option.impact_list.length > 0 && (
        <ul class="impacts" aria-label={`What ${option.name} does`}>
          {option.impact_list.map(({ id, severity }) => (
            <li>
              {endLabel(id)} <span class="muted">{severityWord(severity)}</span>
            </li>
          ))}
        </ul>
      )}
      {edits.map(([who, changes]) => (
        <p class="small">
          <span class="muted">Changed since the context was announced, by {who}:</span>{" "}
          {changes.map(({ name, bough_id }) => `${name} (${endLabel(bough_id)})`).join(", ")}
        </p>
      ))}
    </Card>
  );
}

function Proposal(props: { api: TeamDecideApi; proposer: string; onAssessed: () => void }) {
  const task = useTask();
  const [name, setName] = useState("");
  const [description, setDescription] = useState("");
  const [proposer, setProposer] = useState(props.proposer);
  const [context, setContext] = useState("");
  useUnsentGuard((name + description).trim() !== "");
  const assess = () =>
    task.run("Testing the option against everyone’s rights", async () => {
      await props.api.assess({
        option_name: name.trim(),
        option_desc: description.trim(),
        proposer_id: proposer.trim(),
        context_id: context.trim(),
      });
      setName("");
      setDescription("");
      props.onAssessed();
    });
  return (
    <Card title="Propose an option">
      <Form onSubmit={assess}>
        <TextField label="Option" value={name} onChange={setName} required />
        <TextArea label="What it means" value={description} onChange={setDescription} rows={2} />
        <TextField label="Proposed by" value={proposer} onChange={setProposer} required />
        <TextField
          label="Deliberation context"
          hint="Optional: the id of the context that this option answers."
          value={context}
          onChange={setContext}
        />
        <Progress task={task} />
        <div>
          <Button look="primary" disabled={task.busy || !name.trim() || !proposer.trim()}>
            Assess
          </Button>
        </div>
      </Form>
    </Card>
  );
}

function TeamChat({ api }: { api: TeamDecideApi }) {
  const { task, said, send } = useCounsel("Comparing the options", (text) => api.turn(text));
  return (
    <Card title="Compare them as a team">
      <Chat label="Team chat" said={said} task={task} onSend={send} />
    </Card>
  );
}

/** A team's options for one decision, beside the counsellor who compares their fairness. */
export function TeamDecide({ session }: { session: Session }) {
  const api = useMemo(() => new TeamDecideApi(session), [session]);
  const task = useTask();
  return (
    <Load doing="Reading the team’s options" load={() => api.cache()}>
      {(cache, reload) => (
        <div class="team-layout">
          <Proposal api={api} proposer={session.identity.contributor_tag} onAssessed={reload} />
          <div class="stack loose">
            {cache.problem_statement && <Notice>{cache.problem_statement}</Notice>}
            {cache.options.length === 0 && (
              <p class="muted">No option has been assessed yet. Propose the first.</p>
            )}
            <div class="results">
              {cache.options.map((option) => (
                <Assessed option={option} />
              ))}
            </div>
            {cache.options.length > 0 && (
              <>
                <TeamChat api={api} />
                <Progress task={task} />
                <div>
                  <Button
                    look="danger"
                    disabled={task.busy}
                    onClick={() =>
                      task.run("Clearing the options", async () => {
                        await api.clear();
                        await reload();
                      })
                    }
                  >
                    Clear the options
                  </Button>
                </div>
              </>
            )}
          </div>
        </div>
      )}
    </Load>
  );
}
