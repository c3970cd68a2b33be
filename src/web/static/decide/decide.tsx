import "./decide.css";

import { useMemo, useState } from "preact/hooks";

import {
  COMPARISON,
  DecideApi,
  type Feasibility,
  type NamedOption,
  type OptionResult,
  type Readiness,
} from "../api/decide";
import { type Session, heldByAnEarlierSession, letGo } from "../api/session";
import { Chat } from "../components/chat";
import { Button, Form, TextArea } from "../components/controls";
import { useUnsentWords } from "../components/message_box";
import { RichText } from "../components/rich_text";
import { Badge, Card, Notice, type Tone } from "../components/surfaces";
import { Load, Progress, useTask } from "../components/task";
import { Term } from "../components/term";
import { useCounsel } from "./counsel";
import { FIRST_ROWS, OptionRows, named, rowsOf, useOffers, wordsOf } from "./options";
import { severityWord } from "../api/verdicts";
import { endLabel } from "./words";

const VERDICT_TONES: Record<string, Tone> = {
  APPROVED: "good",
  SOFT_FAIL: "caution",
  HARD_VETO: "bad",
};
const VERDICT_WORDS: Record<string, string> = {
  APPROVED: "Fits your ends",
  SOFT_FAIL: "Strains your ends",
  HARD_VETO: "Works against your ends",
  UNKNOWN: "Not assessed",
};
/** The verdict weighs the harm spread through all the ends, which one harmed domain may not tip. */
const HARM_BELOW_LIMITS = "Little harm to your ends as a whole";
const HARMS = new Set(["DESTROY", "DEGRADE", "STRAIN"]);

/** The verdict in words that do not deny a harm which the card lists beside it. */
function verdictWords({ verdict, impact_list }: OptionResult) {
  const harms = impact_list.some(({ severity }) => HARMS.has(String(severity).toUpperCase()));
  if (verdict === "APPROVED" && harms) return HARM_BELOW_LIMITS;
  return VERDICT_WORDS[verdict] ?? verdict;
}

const READINESS: Record<string, { tone: Tone; word: string }> = {
  ready: { tone: "good", word: "Ready" },
  gaps: { tone: "caution", word: "Some domains are empty" },
  vacuum: { tone: "bad", word: "Too empty to judge" },
};

/** How many of the domains that bear on the decision hold no Leaf, in words. */
function withoutLeaves(count: number, all: number) {
  if (all === 1) return count ? "it holds no Leaf" : "it holds a Leaf";
  if (count === 0) return "each of them holds a Leaf";
  return count === 1 ? "1 of them holds no Leaf" : `${count} of them hold no Leaf`;
}

function ReadinessReport({ readiness, flags }: { readiness: Readiness; flags: Feasibility[] }) {
  const { tone, word } = READINESS[readiness.status] ?? { tone: "neutral", word: readiness.status };
  const flagged = flags.filter(({ flag }) => flag === "flagged");
  const implicated = new Set(readiness.implicated_boughs);
  const empty = [...new Set(readiness.empty_boughs)];
  return (
    <Card title="Is your graph ready?">
      <p>
        <Badge tone={tone}>
          {readiness.status === "vacuum" ? <Term word="vacuum">{word}</Term> : word}
        </Badge>{" "}
        {implicated.size} <Term word="Bough">{implicated.size === 1 ? "domain" : "domains"}</Term>{" "}
        {implicated.size === 1 ? "bears" : "bear"} on this decision;{" "}
        {withoutLeaves(empty.length, implicated.size)}.
      </p>
      {empty.length > 0 && (
        <ul class="stack tight" aria-label="Domains without a Leaf">
          {empty.map((bough) => (
            <li>
              <strong>{endLabel(bough)}</strong>
              {readiness.explanations[bough] && <> — {readiness.explanations[bough]}</>}
            </li>
          ))}
        </ul>
      )}
      {readiness.active_gaps.length > 0 && (
        <Notice tone="caution">
          Recent tests strained{" "}
          {readiness.active_gaps
            .map((gap) => `${gap.bough_label} (${gap.strain}, ${gap.leaf_count} Leaves)`)
            .join(", ")}
          .
        </Notice>
      )}
      {flagged.map(({ name, issue }) => (
        <Notice tone="warn">
          <strong>{name}</strong> may not be possible as described: {issue}
        </Notice>
      ))}
    </Card>
  );
}

function Ends({ title, ends }: { title: string; ends?: { name?: string }[] }) {
  const names = (ends ?? []).map(({ name }) => name).filter(Boolean);
  return names.length ? (
    <p>
      <span class="muted">{title}:</span> {names.join(", ")}
    </p>
  ) : null;
}

interface ResultProps {
  result: OptionResult;
  busy: boolean;
  onChoose: () => void;
  onAssess: () => void;
}

function Result({ result, busy, onChoose, onAssess }: ResultProps) {
  const impacts = result.impact_list.filter(({ severity }) => severity !== "NEUTRAL");
  return (
    <Card title={result.name} about={result.description || undefined}>
      <p>
        <Badge tone={VERDICT_TONES[result.verdict] ?? "neutral"}>{verdictWords(result)}</Badge>
        {result.verdict !== "UNKNOWN" && (
          <span class="muted small">
            {" "}
            <Term word="IE">IE</Term> {result.ie.toFixed(3)}
          </span>
        )}
      </p>
      {impacts.length > 0 && (
        <ul class="impacts" aria-label={`What ${result.name} does`}>
          {impacts.map(({ id, severity }) => (
            <li>
              {endLabel(id)} <span class="muted">{severityWord(severity)}</span>
            </li>
          ))}
        </ul>
      )}
      <Ends title="Puts under strain" ends={result.pc_personal.furthered_ends} />
      <Ends title="Strengthens" ends={result.pc_personal.hindered_ends} />
      {!!result.coverage_gaps?.length && (
        <p>
          <span class="muted">Harms domains where you have no commitment:</span>{" "}
          {result.coverage_gaps.map(endLabel).join(", ")}
        </p>
      )}
      {result.feasibility_note && <Notice tone="warn">{result.feasibility_note}</Notice>}
      <div class="row">
        <Button onClick={onChoose} disabled={busy}>
          Choose {result.name}
        </Button>
        <Button look="quiet" onClick={onAssess} disabled={busy}>
          Assess again
        </Button>
      </div>
    </Card>
  );
}

function Arguments({ api, names }: { api: DecideApi; names: string[] }) {
  // One progress for each form, so that an error stands beside the button that caused it.
  const task = useTask();
  const correcting = useTask();
  const busy = task.busy || correcting.busy;
  const [argument, setArgument] = useState("");
  const [correction, setCorrection] = useState("");
  const [display, setDisplay] = useState("");
  const sent = useUnsentWords(argument + correction);
  const structure = (fix = "") =>
    (fix ? correcting : task).run(
      "Structuring your arguments",
      async () => {
        const answer = await api.restructure(names, argument, fix);
        if (answer.error) throw new Error(answer.error);
        setDisplay(answer.display_text);
        setCorrection("");
        sent(argument);
      },
      { again: fix ? "Correct it" : "Structure my arguments" },
    );
  return (
    <Card
      title="Why you lean as you do"
      about="Say why you lean towards each option, in your own words."
    >
      <Form onSubmit={() => structure()}>
        <TextArea label="Your arguments" value={argument} onChange={setArgument} rows={4} />
        <Progress task={task} />
        <div>
          <Button disabled={busy || !argument.trim()}>Structure my arguments</Button>
        </div>
      </Form>
      {display && (
        <>
          <RichText text={display} />
          <Form onSubmit={() => structure(correction)}>
            <TextArea
              label="Correct the structure"
              hint="Say what it got wrong; it is worked out again."
              value={correction}
              onChange={setCorrection}
            />
            <Progress task={correcting} />
            <div>
              <Button disabled={busy || !correction.trim()}>Correct it</Button>
            </div>
          </Form>
        </>
      )}
    </Card>
  );
}

function Counsel({ api }: { api: DecideApi }) {
  const { task, said, add, send } = useCounsel("Thinking it over", (text) => api.turn(text));
  const open = () =>
    task.run(
      "Opening the conversation",
      async () => add({ from: "Velmora", text: await api.synthesize() }),
      { again: "Open the conversation" },
    );
  return (
    <Card title="Talk it over" about="The counsellor asks about what your graph shows.">
      {said.length === 0 && (
        <div>
          <Button onClick={open} disabled={task.busy}>
            Open the conversation
          </Button>
        </div>
      )}
      <Chat label="Counsel" said={said} task={task} onSend={send} />
    </Card>
  );
}

function Tensions({ api }: { api: DecideApi }) {
  const task = useTask();
  const [statement, setStatement] = useState("");
  const [queries, setQueries] = useState("");
  const [analysis, setAnalysis] = useState<{ response: string; searches_run: string[] }>();
  const sent = useUnsentWords(statement + queries);
  const analyse = () =>
    task.run(
      "Analysing the tension",
      async () => {
        const lines = queries.split("\n").map((query) => query.trim());
        setAnalysis(await api.analyse(statement, lines.filter(Boolean)));
        sent(statement + queries);
      },
      { again: "Analyse" },
    );
  return (
    <Card title="The tension" about="Name what you take to be the central tension.">
      <Form onSubmit={analyse}>
        <TextArea label="The tension as you see it" value={statement} onChange={setStatement} />
        <TextArea
          label="Look these up first"
          hint="Optional: one web search a line."
          value={queries}
          onChange={setQueries}
          rows={2}
        />
        <div>
          <Button disabled={task.busy || !statement.trim()}>Analyse</Button>
        </div>
      </Form>
      <Progress task={task} />
      {analysis && (
        <div class="stack tight">
          {analysis.response ? (
            <RichText text={analysis.response} />
          ) : (
            <Notice tone="caution">No analysis came back. Try again.</Notice>
          )}
          {analysis.searches_run.length > 0 && (
            <p class="muted small">Looked up: {analysis.searches_run.join("; ")}</p>
          )}
        </div>
      )}
    </Card>
  );
}

function Narrative({ api }: { api: DecideApi }) {
  const task = useTask();
  const [narrative, setNarrative] = useState("");
  const label = narrative ? "Tell it again" : "Tell me the trade-off";
  const tell = () =>
    task.run("Writing it down", async () => setNarrative(await api.narrative()), { again: label });
  return (
    <Card title="The trade-off">
      {narrative && <RichText text={narrative} />}
      <Progress task={task} />
      <div>
        <Button disabled={task.busy} onClick={tell}>
          {label}
        </Button>
      </div>
    </Card>
  );
}

interface DecisionProps {
  api: DecideApi;
  assessed: OptionResult[];
  /** Whether a new session has taken the place of the one that held the comparison. */
  lost: boolean;
}

function Decision({ api, assessed, ...props }: DecisionProps) {
  const task = useTask();
  const [lost, setLost] = useState(props.lost);
  const [rows, setRows] = useState(() => rowsOf(assessed));
  const [situation, setSituation] = useState("");
  const [checked, setChecked] = useState<{ readiness: Readiness; flags: Feasibility[] }>();
  const [results, setResults] = useState(assessed.length ? assessed : undefined);
  const [decision, setDecision] = useState(0);
  const options = named(rows);
  const words = wordsOf(situation, rows);
  const sent = useUnsentWords(words, assessed.length ? words : "");
  useOffers(setRows);
  // The options stay as the person named them, to be assessed again.
  api.onLost = () => {
    setLost(true);
    setResults(undefined);
    setChecked(undefined);
  };

  const check = () =>
    task.run(
      "Checking your graph",
      async () => {
        const [readiness, flags] = [
          await api.readiness(options, situation),
          await api.feasibility(options, situation),
        ];
        setChecked({ readiness, flags });
      },
      { again: "Check my graph" },
    );
  const assess = () =>
    task.run(
      "Assessing the options against your graph",
      async () => {
        setResults(await api.assessAll(options, situation));
        heldByAnEarlierSession(api.session, COMPARISON, true);
        sent(words);
      },
      { again: "Assess the options" },
    );
  const removeResult = ({ name }: NamedOption) => {
    const removed = name.trim();
    if (!results?.some((result) => result.name === removed)) return;
    setResults((before) => before?.filter((result) => result.name !== removed));
    void task.run(`Taking ${removed} out of the comparison`, async () =>
      setResults(await api.remove(removed)),
    );
  };
  const assessOne = (option: NamedOption) =>
    task.run(
      `Assessing ${option.name} again`,
      async () => {
        const fresh = await api.assess(option);
        setResults((before) =>
          before?.map((result) => (result.name === fresh.name ? fresh : result)),
        );
      },
      { again: "Assess again" },
    );
  const choose = (name: string) =>
    task.run(
      `Recording ${name}`,
      async () => {
        await api.choose(name);
        return `You chose ${name}. It is written in your decide log.`;
      },
      { again: `Choose ${name}` },
    );
  const clearing = useTask();
  const startAgain = () =>
    clearing.run("Clearing the decision", async () => {
      await api.clear();
      letGo(api.session, COMPARISON);
      setRows(FIRST_ROWS);
      setSituation("");
      setChecked(undefined);
      setResults(undefined);
      setDecision(decision + 1);
    });

  return (
    <div class="stack loose" key={decision}>
      {lost && !results && (
        <Notice>
          A new session has begun. Velmora keeps your graph and your decide log, but no longer has
          the options that you compared before.{" "}
          {options.length < 2
            ? "Name them again to compare them."
            : "Assess them again to compare them."}
        </Notice>
      )}
      <Card title="The decision">
        <TextArea
          label="The situation"
          hint="What you are deciding, and the facts that bind you."
          value={situation}
          onChange={setSituation}
        />
        <OptionRows rows={rows} onChange={setRows} onRemove={removeResult} busy={task.busy} />
        <div class="row">
          <Button onClick={check} disabled={task.busy || options.length < 2}>
            Check my graph
          </Button>
          <Button look="primary" onClick={assess} disabled={task.busy || options.length < 2}>
            Assess the options
          </Button>
        </div>
        {!results && <Progress task={task} />}
      </Card>
      {checked && <ReadinessReport {...checked} />}
      {results && (
        <>
          <section class="stack" aria-label="The options assessed">
            <div class="results">
              {results.map((result) => (
                <Result
                  result={result}
                  busy={task.busy}
                  onChoose={() => choose(result.name)}
                  onAssess={() => assessOne({ name: result.name, desc: result.description ?? "" })}
                />
              ))}
            </div>
            <Progress task={task} />
          </section>
          <Arguments api={api} names={results.map(({ name }) => name)} />
          <Counsel api={api} />
          <Tensions api={api} />
          {/* What it said of other options no longer holds. */}
          <Narrative key={results.map(({ name }) => name).join("\n")} api={api} />
          <Progress task={clearing} />
          <div>
            <Button look="danger" onClick={startAgain} disabled={task.busy || clearing.busy}>
              New decision
            </Button>
          </div>
        </>
      )}
    </div>
  );
}

/** Asks for an audit first when none has run, or findings are still open. */
interface GateProps extends DecisionProps {
  audit: { audit_run: boolean; pending_count: number };
}

function Gate({ audit: { audit_run, pending_count }, ...decision }: GateProps) {
  const [passed, pass] = useState(
    (audit_run && pending_count === 0) || decision.assessed.length > 0,
  );
  if (passed) return <Decision {...decision} />;
  return (
    <Card title="Audit your graph first?">
      <p>
        {audit_run
          ? `The audit left ${pending_count} finding${pending_count === 1 ? "" : "s"} open. A decision rests on the graph as it stands.`
          : "Your graph has not been audited in this session. Faults in it would carry into the assessment."}
      </p>
      <div class="row">
        <a class="button primary" href="/audit">
          Open the audit
        </a>
        <Button onClick={() => pass(true)}>Decide anyway</Button>
      </div>
    </Card>
  );
}

export function Decide({ session }: { session: Session }) {
  const api = useMemo(() => new DecideApi(session), [session]);
  const opening = async () => {
    const assessed = await api.assessed();
    const lost = heldByAnEarlierSession(session, COMPARISON, assessed.length > 0);
    return { audit: await api.gate(), assessed, lost };
  };
  return (
    <div class="stack loose">
      <header class="stack tight">
        <h1>Decide</h1>
        <p class="lead">
          Name the options you are weighing. Velmora assesses each against your own ends, and helps
          you see the trade-off before you choose.
        </p>
      </header>
      <Load doing="Checking the audit" load={opening}>
        {(opened) => <Gate api={api} {...opened} />}
      </Load>
    </div>
  );
}
