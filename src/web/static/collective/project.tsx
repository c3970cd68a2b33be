/** One project: its options, the gate before a paid run, the run, the results and the decision. */
import { useState } from "preact/hooks";

import {
  type AssessmentRun,
  type OptionEntry,
  type ProjectState,
  type Readiness,
  assessAll,
  checkReadiness,
  contest,
  optionsOf,
  projectResults,
  projectSetup,
  ratify,
  registerOptions,
} from "../api/collective";
import type { Session } from "../api/session";
import { Button, Form, Select, TextArea, TextField } from "../components/controls";
import { Badge, Card, Dialog, Notice, type Tone } from "../components/surfaces";
import { Load, Progress, Waiting, useTask } from "../components/task";
import { Term } from "../components/term";
import { VerdictBadge } from "../components/verdict_badge";
import { Analyses, RightsTest } from "./analyses";
import { Briefing } from "./briefing";
import { Ends } from "./ends";
import { Exchange } from "./exchange";

const boughName = (id: string) => id.replace(/^BOUGH_/, "").toLowerCase();
const score = (value?: number | null) => (value == null ? "—" : value.toFixed(4));

const READINESS_TONE: Record<string, Tone> = { ready: "good", gaps: "caution", blocked: "bad" };
const PERSON_TONE: Record<string, Tone> = { ready: "good", gaps: "caution", vacuum: "bad" };

function Options({ project, state, onChange }: Props) {
  const task = useTask();
  const [lines, setLines] = useState("");
  const register = () =>
    task.run("Registering the options", async () => {
      await registerOptions(project, optionsOf(lines));
      setLines("");
      onChange();
    });
  return (
    <Card title="Options" about="What the group decides between. At least two.">
      {state.options.length ? (
        <ul>
          {state.options.map((option) => (
            <li>
              <strong>{option.name}</strong>
              {option.description && ` — ${option.description}`}
            </li>
          ))}
        </ul>
      ) : (
        <p class="muted">No option registered yet.</p>
      )}
      <Form onSubmit={register}>
        <TextArea
          label="Add options"
          hint="One a line: its name, then after a colon what it means."
          required
          value={lines}
          onChange={setLines}
        />
        <Progress task={task} />
        <div>
          <Button disabled={task.busy}>Register options</Button>
        </div>
      </Form>
    </Card>
  );
}

function ReadinessTable({ readiness }: { readiness: Readiness }) {
  return (
    <div class="stack tight">
      <p>
        The graphs are <Badge tone={READINESS_TONE[readiness.overall]}>{readiness.overall}</Badge>
      </p>
      <table>
        <thead>
          <tr>
            <th>Participant</th>
            <th>Graph</th>
            <th>Boughs that no Leaf furthers</th>
          </tr>
        </thead>
        <tbody>
          {Object.entries(readiness.by_person).map(([person, graph]) => (
            <tr>
              <td>{person}</td>
              <td>
                <Badge tone={PERSON_TONE[graph.status]}>{graph.status}</Badge>
              </td>
              <td>{graph.empty_boughs.map(boughName).join(", ") || "none"}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

/** Those whom a check or a run left out, and what to do about each. */
function NotAssessed({ people }: { people?: AssessmentRun["not_assessed"] }) {
  if (!people?.length) return null;
  return (
    <div class="stack tight" role="group" aria-label="Not assessed here">
      {people.map((person) => (
        <Notice tone="caution">{person.why}</Notice>
      ))}
    </div>
  );
}

function Matrix({ run }: { run: AssessmentRun }) {
  return (
    <table>
      <thead>
        <tr>
          <th>Option</th>
          {run.participants_run.map((person) => (
            <th>{person}</th>
          ))}
          <th>Mean</th>
        </tr>
      </thead>
      <tbody>
        {run.matrix.map((row) => (
          <tr>
            <td>{row.option}</td>
            {run.participants_run.map((person) => (
              <td>{score(row.personal_scores[person])}</td>
            ))}
            <td>{score(row.mean_comportment)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function Assessment({ project, state, session, onChange }: Props & { session: Session }) {
  const task = useTask();
  // The gate's own model call is refused by design, so that it spends nothing; only its outcome is
  // shown.
  const gate = useTask();
  const [situation, setSituation] = useState("");
  const [readiness, setReadiness] = useState<Readiness>();
  const [asking, setAsking] = useState(false);
  const [run, setRun] = useState<AssessmentRun>();
  const options: OptionEntry[] = state.options.map(({ name, description }) => ({
    name,
    desc: description,
  }));

  const busy = task.busy || gate.busy;
  const assess = () => {
    setAsking(false);
    return task.run(
      "Assessing every option on every graph, one participant after another",
      async () => {
        setRun(await assessAll(session, project, options, situation));
        onChange();
      },
    );
  };
  async function check() {
    let found: Readiness | undefined;
    const checked = await gate.run("Checking the participants' graphs", async () => {
      found = await checkReadiness(project, options, situation);
    });
    if (!checked || !found) return;
    setReadiness(found);
    if (found.overall === "ready") return void (await assess());
    setAsking(true);
  }

  return (
    <Card
      title="Assess on this computer"
      about="Each participant's graph here is checked first, which costs nothing. The assessment then rates every option on each graph in turn, with a pause between two participants: it takes minutes, and your session pays for the model calls."
    >
      <TextArea
        label="Situation"
        hint="What the decision is about, in a few sentences."
        value={situation}
        onChange={setSituation}
      />
      <div>
        <Button look="primary" onClick={check} disabled={busy || options.length < 2}>
          Check and assess
        </Button>
      </div>
      {options.length < 2 && <p class="muted small">Register at least two options first.</p>}
      {gate.doing && <Waiting doing={gate.doing} />}
      {gate.error && <Notice tone="bad">{gate.error}</Notice>}
      <Progress task={task} />
      {readiness && <ReadinessTable readiness={readiness} />}
      <NotAssessed people={run?.not_assessed ?? readiness?.not_assessed} />
      {asking && readiness && (
        <Dialog title="Assess with gaps?" onClose={() => setAsking(false)}>
          <p>
            {readiness.overall === "blocked"
              ? "At least one graph holds too little to be assessed. Its results would mean little."
              : "Some Boughs that the decision touches have no Leaf in some graphs."}{" "}
            The run is paid for all the same.
          </p>
          <div class="row">
            <Button look="primary" onClick={assess}>
              Assess anyway
            </Button>
            <Button look="quiet" onClick={() => setAsking(false)}>
              Not now
            </Button>
          </div>
        </Dialog>
      )}
      {run && (
        <div class="stack tight">
          <Matrix run={run} />
          <Notice>{run.suggestion}</Notice>
        </div>
      )}
    </Card>
  );
}

function Hash({ of, hash }: { of: string; hash: string }) {
  return (
    <p class="small">
      {of} hash <code class="hash">{hash}</code>
    </p>
  );
}

/** The registered participants of whom nothing is recorded yet. */
function Unassessed({ results }: { results: Awaited<ReturnType<typeof projectResults>> }) {
  const assessed = new Set(results.assessments.map((row) => row.person));
  const waiting = results.participants.filter((person) => !assessed.has(person.name));
  if (!waiting.length) return null;
  return (
    <p class="small">
      No assessment recorded yet for {waiting.map((person) => person.name).join(", ")}.
    </p>
  );
}

function Results({ project, version }: { project: string; version: number }) {
  const load = async () => ({
    results: await projectResults(project),
    setup: await projectSetup(project),
  });
  return (
    <Card
      title="Results"
      about="Anyone can open these without a session. The same hash means the same content, so participants can compare one short text."
    >
      <Load key={version} doing="Reading the results" load={load}>
        {({ results, setup }) => (
          <div class="stack">
            <Hash of="Setup" hash={setup.content_hash} />
            <Hash of="Results" hash={results.content_hash} />
            <Unassessed results={results} />
            {results.assessments.length ? (
              <table>
                <thead>
                  <tr>
                    <th>Participant</th>
                    <th>Option</th>
                    <th>Verdict</th>
                    <th>
                      <Term word="IE" />
                    </th>
                  </tr>
                </thead>
                <tbody>
                  {results.assessments.map((row) => (
                    <tr>
                      <td>{row.person}</td>
                      <td>{row.option}</td>
                      <td>
                        <VerdictBadge code={row.verdict} />
                      </td>
                      <td>{score(row.ie)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            ) : (
              <p class="muted">No assessment yet.</p>
            )}
            {results.ratified_decisions.map((decision) => (
              <p>
                <Badge tone="good">ratified</Badge> {decision.option_name}
                {decision.rationale && ` — ${decision.rationale}`}
              </p>
            ))}
            {results.contestations.map((contestation) => (
              <p>
                <Badge tone="warn">contested</Badge> {contestation.option_name} by{" "}
                {contestation.contested_by}
                {contestation.reason && ` — ${contestation.reason}`}
              </p>
            ))}
          </div>
        )}
      </Load>
    </Card>
  );
}

function Decision({ project, state, session, onChange }: Props & { session: Session }) {
  const task = useTask();
  const names = state.options.map((option) => ({ id: option.name, name: option.name }));
  const [option, setOption] = useState(names[0]?.id ?? "");
  const [rationale, setRationale] = useState("");
  const [by, setBy] = useState("");
  const [reason, setReason] = useState("");
  const decide = (doing: string, action: () => Promise<string>) =>
    task.run(doing, async () => {
      const done = await action();
      onChange();
      return done;
    });
  const ratifyIt = () =>
    decide("Recording the decision", async () => {
      const ratified = await ratify(project, option, rationale);
      return `“${ratified.option}” is ratified.`;
    });
  const contestIt = () =>
    decide("Recording the contestation", async () => {
      const contested = await contest(project, option, by, reason);
      return `“${contested.option}” is contested by ${contested.contested_by}.`;
    });
  if (!names.length) return null;
  return (
    <Card title="Decision" about="Ratify the option that the group chose, or contest one.">
      <Select label="Option" options={names} value={option} onChange={setOption} />
      <TextField label="Why the group chose it" value={rationale} onChange={setRationale} />
      <div class="row">
        <Button look="primary" onClick={ratifyIt} disabled={task.busy}>
          Ratify
        </Button>
      </div>
      <TextField label="Contested by" value={by} onChange={setBy} />
      <TextField label="Reason" value={reason} onChange={setReason} />
      <div class="row">
        <Button onClick={contestIt} disabled={task.busy}>
          Contest
        </Button>
      </div>
      <Progress task={task} />
      <RightsTest project={project} option={option} session={session} onTested={onChange} />
    </Card>
  );
}

interface Props {
  project: string;
  state: ProjectState;
  onChange: () => void;
}

/** Everything about the chosen project, read again after each change. */
export function Project({ project, state, session, onChange }: Props & { session: Session }) {
  const [version, setVersion] = useState(0);
  const changed = () => {
    setVersion(version + 1);
    onChange();
  };
  return (
    <>
      <h2>{state.name}</h2>
      <p class="muted">
        Participants:{" "}
        {state.participants.map((participant) => participant.name).join(", ") || "none yet"}
      </p>
      <Briefing project={project} brief={state.description} session={session} onStored={changed} />
      <Ends project={project} session={session} version={version} onChange={changed} />
      <Options project={project} state={state} onChange={changed} />
      <Assessment project={project} state={state} session={session} onChange={changed} />
      <Exchange project={project} onSubmitted={changed} />
      <Results project={project} version={version} />
      <Analyses
        project={project}
        options={state.options.map(({ name, description }) => ({ name, desc: description }))}
        session={session}
      />
      <Decision
        key={state.options.length}
        project={project}
        state={state}
        session={session}
        onChange={changed}
      />
    </>
  );
}
