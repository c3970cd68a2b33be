import "../styles/viewer.css";
import "../styles/health.css";

import type { ComponentChildren } from "preact";
import { useState } from "preact/hooks";

import { BOUGHS, ROOTS } from "../api/ends";
import { briefSentences } from "../api/graph_brief";
import * as api from "../api/health";
import type { Session } from "../api/session";
import { Confirm } from "../components/confirm";
import { Button, Form, Select, TextArea } from "../components/controls";
import { RichText } from "../components/rich_text";
import { Badge, Card, type Tone } from "../components/surfaces";
import { Load, Progress, useTask } from "../components/task";
import { Term } from "../components/term";
import { GraphMap } from "../viewer/map";
import { type Snapshot, labelOf } from "../viewer/snapshot";
import { IncoherenceChart } from "./chart";

interface WithSession {
  session: Session;
}

/** The coherence of the claimed maxims in words, with the scores that each word stands for. */
const COHERENCE: Record<string, { tone: Tone; word: string; range: string }> = {
  COHERENT: { tone: "good", word: "Coherent", range: "0.93 or more" },
  STRAINED: { tone: "caution", word: "Strained", range: "from 0.70 to below 0.93" },
  FRAGMENTED: { tone: "bad", word: "Fragmented", range: "below 0.70" },
  INSUFFICIENT_DATA: { tone: "neutral", word: "Not known yet", range: "no maxim claimed" },
};

const endName = (id: string) => [...ROOTS, ...BOUGHS].find((end) => end.id === id)?.name ?? id;
const score = (value: number | null | undefined) => (value == null ? "—" : value.toFixed(3));

function Measure(props: {
  name: ComponentChildren;
  value: string;
  about?: string;
  /** What the value means, under it. */
  children?: ComponentChildren;
}) {
  const { name, value, about, children } = props;
  return (
    <div class="measure stack tight">
      <dt class="eyebrow">{name}</dt>
      <dd>
        <strong>{value}</strong>
        {about && <span class="muted small"> {about}</span>}
      </dd>
      {children && <dd class="small">{children}</dd>}
    </div>
  );
}

/** The word that the coherence score earns, beside the rule that gives it. */
function CoherenceWord({ verdict }: { verdict: string }) {
  const { tone, word, range } = COHERENCE[verdict] ?? {
    tone: "neutral",
    word: verdict,
    range: "",
  };
  return (
    <>
      <Badge tone={tone}>{word}</Badge>
      {range && <span class="muted"> {range}</span>}
    </>
  );
}

function Bars({ label, entries }: { label: string; entries: [string, number][] }) {
  const top = Math.max(...entries.map(([, value]) => value), 1e-9);
  return (
    <ul class="bars" aria-label={label}>
      {entries.map(([name, value]) => (
        <li>
          <span>{name}</span>
          <span class="bar" style={{ width: `${(100 * value) / top}%` }} />
          <span class="muted small">{value.toFixed(2)}</span>
        </li>
      ))}
    </ul>
  );
}

/** The two sides of the weakest cut between the Leaves, by name. */
function Cohesion({ fiedler, names }: { fiedler: api.Fiedler | null; names: Map<string, string> }) {
  if (!fiedler)
    return <p class="muted">Too few connected Leaves to tell how they hold together.</p>;
  const side = (ids: string[]) => ids.map((id) => names.get(id) ?? id).join(", ") || "none";
  return (
    <div class="stack tight">
      <p>
        Cohesion <strong>{fiedler.lambda2.toFixed(4)}</strong>{" "}
        <span class="muted small">
          the nearer to 0, the closer your Leaves are to falling into separate groups
        </span>
      </p>
      <p class="small">One side: {side(fiedler.proj_side_a)}</p>
      <p class="small">The other: {side(fiedler.proj_side_b)}</p>
    </div>
  );
}

function Panel({ health, snapshot }: { health: api.Health; snapshot: Snapshot }) {
  const score_ = api.scoreOf(health);
  const owned = score_.owned_coherence;
  const names = new Map(snapshot.nodes.map((node) => [node.id, node.name]));
  const loading = health.pillar_loading.map(
    ({ id, load }) => [endName(id), load] as [string, number],
  );
  const strain = api
    .strainOf(health)
    .map(([id, value]) => [endName(id), value] as [string, number]);
  return (
    <Card title="How your graph holds together">
      <dl class="measures">
        <Measure name="Standing incoherence" value={score(health.current_ie)} />
        <Measure
          name="Average of all verdicts"
          value={score(score_.all_incoherence?.avg_ie)}
          about={`over ${score_.all_incoherence?.n_all ?? 0}`}
        />
        <Measure
          name="Coherence of your own maxims"
          value={score(owned?.coherence_score)}
          about={`over ${owned?.n_owned ?? 0} claimed`}
        >
          {owned && <CoherenceWord verdict={owned.verdict} />}
        </Measure>
        <Measure
          name={
            <>
              <Term word="Bough">Boughs</Term> with Leaves
            </>
          }
          value={`${score_.leaf_density?.leafy ?? 0} of ${score_.leaf_density?.total ?? 8}`}
        />
      </dl>
      <Cohesion fiedler={health.fiedler ?? null} names={names} />
      {loading.length > 0 && (
        <div class="stack tight">
          <h3>Where your Leaves put their weight</h3>
          <Bars label="Loading of each Bough" entries={loading} />
        </div>
      )}
      {strain.length > 0 && (
        <div class="stack tight">
          <h3>Ends under strain</h3>
          <Bars label="Strain on each end" entries={strain} />
        </div>
      )}
      {health.hinders.pairs.length > 0 && (
        <div class="stack tight">
          <h3>Who stands in whose way</h3>
          <ul>
            {health.hinders.pairs.map(({ a, b, cnt }) => (
              <li>
                {a || "Nobody"} hinders {b || "nobody"} <span class="muted small">{cnt}×</span>
              </li>
            ))}
          </ul>
        </div>
      )}
    </Card>
  );
}

function MapAndBrief({ snapshot, brief }: { snapshot: Snapshot; brief: string | null }) {
  const [chosen, setChosen] = useState("");
  const node = snapshot.nodes.find(({ id }) => id === chosen);
  return (
    <Card title="Your graph" about={`${snapshot.total_projects} Leaves.`}>
      <GraphMap snapshot={snapshot} chosen={chosen} onChoose={setChosen} />
      {/* The map shortens its labels; the one chosen is said whole. */}
      <p class="muted small" aria-live="polite">
        {node ? (
          <>
            <strong>{labelOf(node)}</strong>
            {node.description && <> — {node.description}</>}
          </>
        ) : (
          "Choose a node on the map to read it whole."
        )}
      </p>
      {brief ? (
        <RichText text={briefSentences(brief)} />
      ) : (
        <p class="muted">Nothing to brief yet: add a Leaf or a Branch first.</p>
      )}
    </Card>
  );
}

function ReportForm({ session }: WithSession) {
  const task = useTask();
  const [mode, setMode] = useState<api.ReportMode>("snapshot");
  const [concern, setConcern] = useState("");
  const [report, setReport] = useState<api.Report>();
  const write = () =>
    task.run("Writing the report", async () =>
      setReport(await api.writeReport(session, mode, concern)),
    );
  return (
    <Card title="Report" about="A written review of your graph, or of your last verdict.">
      <Form onSubmit={write}>
        <Select
          label="About"
          value={mode}
          onChange={(value) => setMode(value as api.ReportMode)}
          options={[
            { id: "snapshot", name: "The graph as it stands" },
            { id: "verdict", name: "My last verdict" },
          ]}
        />
        <TextArea
          label="What concerns you"
          hint="Optional."
          value={concern}
          onChange={setConcern}
        />
        <Progress task={task} />
        <div>
          <Button disabled={task.busy}>Write the report</Button>
        </div>
      </Form>
      {report && (
        <section class="stack" aria-label="The report">
          <dl class="measures">
            <Measure name="Date" value={report.data.date} />
            <Measure name="Incoherence" value={score(report.data.ie_score)} />
            <Measure name="Cohesion" value={report.data.fiedler?.lambda2.toFixed(4) ?? "—"} />
            <Measure name="Conflicts" value={String(report.data.hinders_total)} />
          </dl>
          <RichText text={report.report || "The model wrote nothing."} />
        </section>
      )}
    </Card>
  );
}

function Wipe({ session, onWiped }: WithSession & { onWiped: () => Promise<unknown> }) {
  const task = useTask();
  const [asking, setAsking] = useState(false);
  async function wipe() {
    const { deleted_projects, deleted_personalends } = await api.wipeGraph(session);
    setAsking(false);
    await task.run("Reading your graph again", async () => {
      await onWiped();
      const leaves = `${deleted_projects} ${deleted_projects === 1 ? "Leaf" : "Leaves"}`;
      const branches = `${deleted_personalends} ${deleted_personalends === 1 ? "Branch" : "Branches"}`;
      return `Cleared ${leaves} and ${branches}.`;
    });
  }
  return (
    <Card
      title="Start again"
      about="Clears every Leaf and Branch, so that you can seed your graph anew. Your verdicts stay."
    >
      <Progress task={task} />
      <div>
        <Button look="danger" disabled={task.busy} onClick={() => setAsking(true)}>
          Clear my Leaves and Branches
        </Button>
      </div>
      {asking && (
        <Confirm
          title="Clear your Leaves and Branches?"
          keep="Keep them"
          confirm="Clear them"
          doing="Clearing"
          action={wipe}
          onClose={() => setAsking(false)}
        >
          <p>They cannot be brought back.</p>
        </Confirm>
      )}
    </Card>
  );
}

async function readAll(session: Session) {
  const [health, points, snapshot, brief] = await Promise.all([
    api.health(session),
    api.incoherenceHistory(session),
    api.graphMap(session),
    api.graphBrief(session),
  ]);
  return { health, points, snapshot, brief };
}

/** The health of the graph, its chart, its map and brief, its report, and a fresh start. */
export function GraphHealth({ session }: WithSession) {
  return (
    <div class="health stack">
      <h1>Your graph’s health</h1>
      <Load doing="Reading your graph" load={() => readAll(session)}>
        {({ health, points, snapshot, brief }, reload) => (
          <>
            <div class="row">
              <Button look="quiet" onClick={reload}>
                Refresh
              </Button>
            </div>
            <Panel health={health} snapshot={snapshot} />
            <Card title="Incoherence over time">
              <IncoherenceChart points={points} />
            </Card>
            <MapAndBrief snapshot={snapshot} brief={brief ?? null} />
            <ReportForm session={session} />
            <Wipe session={session} onWiped={reload} />
          </>
        )}
      </Load>
    </div>
  );
}
