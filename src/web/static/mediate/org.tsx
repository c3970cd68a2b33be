import { useMemo, useState } from "preact/hooks";

import { BOUGHS } from "../api/ends";
import { type CascadeStatus, type Flagged, OrgLawApi, type PermittedOption } from "../api/org_law";
import { Session } from "../api/session";
import {
  Button,
  Checkbox,
  Form,
  NumberField,
  Select,
  TextArea,
  TextField,
} from "../components/controls";
import { RichText } from "../components/rich_text";
import { Badge, Card, Notice } from "../components/surfaces";
import { Load, Progress, useTask } from "../components/task";

const HOUR_MS = 3_600_000;
const when = (ms: number) => new Date(ms).toLocaleString();

function GateNotice({ api }: { api: OrgLawApi }) {
  return (
    <Load doing="Checking whether the graph is locked" load={() => api.gate()}>
      {(gate, reload) => (
        <div class="stack tight">
          {gate.locked ? (
            <Notice tone="warn">
              The graph is locked: the deliberation {gate.context_id} passed its cut-off at{" "}
              {when(gate.cutoff_at ?? 0)}. Nothing can be retired, transformed or added until its
              result is revealed or it is closed.
            </Notice>
          ) : (
            <p class="muted small" role="status">
              No deliberation holds the graph.
            </p>
          )}
          <div>
            <Button look="quiet" onClick={() => void reload()}>
              Check again
            </Button>
          </div>
        </div>
      )}
    </Load>
  );
}

function Transform({ onSend }: { onSend: (name: string, desc: string, boughs: string[]) => void }) {
  const [name, setName] = useState("");
  const [desc, setDesc] = useState("");
  const [boughs, setBoughs] = useState<string[]>([]);
  const toggle = (id: string) =>
    setBoughs(boughs.includes(id) ? boughs.filter((bough) => bough !== id) : [...boughs, id]);
  return (
    <Form onSubmit={() => onSend(name.trim(), desc.trim(), boughs)}>
      <TextField
        label="The Project that takes its place"
        value={name}
        onChange={setName}
        required
      />
      <TextArea label="What it does" value={desc} onChange={setDesc} rows={2} />
      <fieldset class="stack tight">
        <legend>The ends it furthers</legend>
        {BOUGHS.map(({ id, name: bough }) => (
          <Checkbox label={bough} checked={boughs.includes(id)} onChange={() => toggle(id)} />
        ))}
      </fieldset>
      <div>
        <Button disabled={!name.trim()}>Transform</Button>
      </div>
    </Form>
  );
}

function Walk({
  api,
  status,
  reload,
}: {
  api: OrgLawApi;
  status: CascadeStatus;
  reload: () => Promise<boolean>;
}) {
  const task = useTask();
  const [transforming, setTransforming] = useState(false);
  const next = status.cascade_queue.find((entry) => !(entry.node_id in status.cascade_decisions));
  const decide = (entry: Flagged, decision: string, more = {}) =>
    task.run(`Deciding on ${entry.name}`, async () => {
      await api.decide({ node_id: entry.node_id, decision, ...more });
      setTransforming(false);
      await reload();
    });
  const complete = () =>
    task.run("Completing the cascade", async () => {
      await api.complete();
      await reload();
      return "The cascade is complete.";
    });
  return (
    <div class="stack">
      <p class="small">
        {Object.keys(status.cascade_decisions).length} of {status.queue_count} decided.
      </p>
      {next && (
        <section class="stack tight" aria-label={`Decide on ${next.name}`}>
          <h3>{next.name}</h3>
          {next.contributor && <p class="muted small">{next.contributor}’s</p>}
          {next.reason && <RichText text={next.reason} />}
          <div class="row">
            <Button onClick={() => decide(next, "keep")} disabled={task.busy}>
              Keep
            </Button>
            <Button look="danger" onClick={() => decide(next, "retire")} disabled={task.busy}>
              Retire
            </Button>
            <Button
              look="quiet"
              onClick={() => setTransforming(!transforming)}
              disabled={task.busy}
            >
              Transform…
            </Button>
          </div>
          {transforming && (
            <Transform
              onSend={(transform_name, transform_desc, transform_boughs) =>
                decide(next, "transform", { transform_name, transform_desc, transform_boughs })
              }
            />
          )}
        </section>
      )}
      {Object.entries(status.cascade_decisions).length > 0 && (
        <ul aria-label="Decided">
          {Object.entries(status.cascade_decisions).map(([node, decision]) => (
            <li>
              {status.cascade_queue.find((entry) => entry.node_id === node)?.name ?? node}:{" "}
              <Badge>{decision.trim().toLowerCase()}</Badge>
            </li>
          ))}
        </ul>
      )}
      <Progress task={task} />
      <div>
        <Button look={next ? "quiet" : "primary"} onClick={complete} disabled={task.busy}>
          Complete the cascade
        </Button>
      </div>
    </div>
  );
}

function Laws({ api, proposer }: { api: OrgLawApi; proposer: string }) {
  const task = useTask();
  const [law, setLaw] = useState("");
  const [found, setFound] = useState<number>();
  return (
    <Load doing="Reading the cascade" load={() => api.status()}>
      {(status, reload) => {
        const ratify = () =>
          task.run("Ratifying the law", async () => {
            await api.ratify(law.trim(), proposer);
            setLaw("");
            setFound(undefined);
            await reload();
          });
        const run = () =>
          task.run("Finding the Projects that the law constrains", async () => {
            setFound((await api.runCascade(status.cascade_law_id)).count);
            await reload();
          });
        return (
          <Card
            title="Laws"
            about="A maxim that passed its test becomes a law; then each Project that it constrains is kept, retired or transformed."
          >
            <Form onSubmit={ratify}>
              <TextArea label="The law" value={law} onChange={setLaw} rows={2} />
              <div>
                <Button disabled={task.busy || !law.trim()}>Ratify as a law</Button>
              </div>
            </Form>
            {status.cascade_law_id && (
              <div class="stack">
                <p class="finding-meta">
                  <span>Law {status.cascade_law_id}</span>
                  <Badge tone={status.cascade_pending ? "caution" : "good"}>
                    {status.cascade_pending ? "cascade open" : "cascade complete"}
                  </Badge>
                </p>
                {status.cascade_pending && (
                  <div>
                    <Button onClick={run} disabled={task.busy}>
                      {found === undefined ? "Find the Projects it constrains" : "Look again"}
                    </Button>
                  </div>
                )}
                {found === 0 && <p>No Project seems to be constrained by this law.</p>}
                {status.cascade_pending && status.queue_count > 0 && (
                  <Walk api={api} status={status} reload={reload} />
                )}
              </div>
            )}
            <Progress task={task} />
          </Card>
        );
      }}
    </Load>
  );
}

function Options({ options }: { options: PermittedOption[] }) {
  if (!options.length) return <p class="muted">No option is permitted yet.</p>;
  return (
    <ul aria-label="Permitted options">
      {options.map(({ manifold_point_id, maxim, verdict }) => (
        <li>
          {maxim || manifold_point_id} {verdict && <Badge>{verdict}</Badge>}
        </li>
      ))}
    </ul>
  );
}

function Deliberation({
  api,
  context,
  onClosed,
}: {
  api: OrgLawApi;
  context: string;
  onClosed: () => void;
}) {
  const task = useTask();
  const [point, setPoint] = useState("");
  const [verdict, setVerdict] = useState("PERMITTED");
  const [hours, setHours] = useState("96");
  const [chosen, setChosen] = useState("");
  const [rationale, setRationale] = useState("");
  return (
    <Load
      doing="Reading the deliberation"
      load={async () => ({
        state: await api.contextState(context),
        options: await api.permitted(context),
      })}
    >
      {({ state, options }, reload) => {
        const link = () =>
          task.run("Linking the option", async () => {
            const linked = await api.link(context, point.trim(), verdict as "PERMITTED" | "VETOED");
            await reload();
            if (!linked) throw new Error("No option or deliberation has that id.");
            setPoint("");
          });
        const cutoff = () =>
          task.run("Announcing the cut-off", async () => {
            const at = Date.now() + Number(hours) * HOUR_MS;
            await api.setCutoff(context, Math.round(at));
            return `Edits lock at ${when(at)}.`;
          });
        const close = () =>
          task.run("Closing the deliberation", async () => {
            await api.close(context, chosen.trim(), rationale.trim());
            onClosed();
          });
        return (
          <Card title={state.problem_statement || context}>
            <p class="finding-meta">
              <Badge>{state.state ?? ""}</Badge>
              <span class="muted small">
                {state.permitted_count ?? 0} permitted, {state.vetoed_count ?? 0} vetoed
              </span>
            </p>
            <Options options={options} />
            <Form onSubmit={link}>
              <TextField
                label="Option (the id of its tested maxim)"
                value={point}
                onChange={setPoint}
                required
              />
              <Select
                label="Verdict"
                value={verdict}
                onChange={setVerdict}
                options={[
                  { id: "PERMITTED", name: "Permitted" },
                  { id: "VETOED", name: "Vetoed" },
                ]}
              />
              <div>
                <Button disabled={task.busy || !point.trim()}>Link</Button>
              </div>
            </Form>
            <Form onSubmit={cutoff}>
              <NumberField
                label="Cut-off, in hours from now"
                hint="At least 72. From then on nobody edits the graph until the result is revealed."
                value={hours}
                onChange={setHours}
                min={72}
              />
              <div>
                <Button disabled={task.busy}>Announce the cut-off</Button>
              </div>
            </Form>
            <Form onSubmit={close}>
              <TextField label="The option chosen" value={chosen} onChange={setChosen} required />
              <TextArea label="Why" value={rationale} onChange={setRationale} rows={2} />
              <div>
                <Button look="primary" disabled={task.busy || !chosen.trim()}>
                  Close with this decision
                </Button>
              </div>
            </Form>
            <Progress task={task} />
          </Card>
        );
      }}
    </Load>
  );
}

function Deliberations({ api, onChange }: { api: OrgLawApi; onChange: () => void }) {
  const task = useTask();
  const [problem, setProblem] = useState("");
  const [context, setContext] = useState<string>();
  const open = () =>
    task.run("Opening the deliberation", async () => {
      setContext(await api.openContext(problem.trim()));
      setProblem("");
    });
  return (
    <div class="stack loose">
      <Card title="Deliberations" about="One question for the team, its options, and the decision.">
        <Form onSubmit={open}>
          <TextArea label="The question" value={problem} onChange={setProblem} rows={2} />
          <div>
            <Button disabled={task.busy || !problem.trim()}>Open a deliberation</Button>
          </div>
        </Form>
        <Progress task={task} />
      </Card>
      {context && (
        <Deliberation
          key={context}
          api={api}
          context={context}
          onClosed={() => {
            setContext(undefined);
            onChange();
          }}
        />
      )}
    </div>
  );
}

/** The organisation's side: its laws and their cascade, and its deliberations. */
export function OrgLaw({ tag }: { tag: string }) {
  const [round, setRound] = useState(0);
  const session = useMemo(
    () => Session.open({ velmora_mode: "organization", contributor_tag: tag }),
    [tag],
  );
  return (
    <Load doing="Opening the organisation’s graph" load={() => session}>
      {(opened) => {
        const api = new OrgLawApi(opened);
        return (
          <div class="stack loose">
            <GateNotice key={round} api={api} />
            <div class="mediation-layout">
              <Laws api={api} proposer={tag} />
              <Deliberations api={api} onChange={() => setRound(round + 1)} />
            </div>
          </div>
        );
      }}
    </Load>
  );
}
