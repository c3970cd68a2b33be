import { useEffect, useState } from "preact/hooks";

import {
  AsyncMediation,
  LiveMediation,
  type Mediation,
  type MediationState,
  type MediatorTurn,
  type Ratification,
} from "../api/mediation";
import { Button, Form, TextArea } from "../components/controls";
import { RichText } from "../components/rich_text";
import { Badge, Card, Notice, type Tone } from "../components/surfaces";
import { Progress, type Task, useTask } from "../components/task";
import { CONFIRMABLE, PHASES, isClosed, phaseName } from "./words";

/** How often a live session is read again, so that the other party's acts show. */
const POLL_MS = 4000;

const VERDICT_TONES: Record<string, Tone> = {
  COEXISTS: "good",
  ASYMMETRIC: "caution",
  DISPROPORTIONATE: "warn",
  STRUCTURAL_EXCLUSION: "bad",
  UNVERIFIED: "caution",
};

interface Held {
  mediation: Mediation;
  state: MediationState;
  task: Task;
  /** Runs an act, then reads the session again. */
  act: (doing: string, action: () => Promise<string | void>) => Promise<boolean>;
}

function PhaseTrack({ phase }: { phase: string }) {
  return (
    <ol class="phase-track" aria-label="Phases">
      {PHASES.map((step) => (
        <li aria-current={step === phase ? "step" : undefined}>{phaseName(step)}</li>
      ))}
    </ol>
  );
}

function Overview({ held }: { held: Held }) {
  const { state, mediation } = held;
  const confirmed = Object.entries(state.phase_confirmations)
    .filter(([, yes]) => yes)
    .map(([party]) => party);
  const waiting = state.participants.filter((party) => !confirmed.includes(party));
  return (
    <Card title={`${state.stakeholder_a ?? "?"} and ${state.stakeholder_b ?? "?"}`}>
      <p class="finding-meta">
        <Badge tone={isClosed(state.phase) ? "neutral" : "good"}>{phaseName(state.phase)}</Badge>
        <Badge>{mediation.live ? "Live" : "Asynchronous"}</Badge>
        <span class="muted small">Session {state.id}</span>
      </p>
      {state.phase && state.phase !== "PENDING" && <PhaseTrack phase={state.phase} />}
      {state.phase_objective && <p>{state.phase_objective}</p>}
      {state.case_summary && (
        <p>
          <span class="muted">The case:</span> {state.case_summary}
        </p>
      )}
      {CONFIRMABLE.has(state.phase ?? "") && confirmed.length > 0 && (
        <p class="small" role="status">
          Ready to move on: {confirmed.join(", ")}. Waiting for: {waiting.join(", ") || "nobody"}.
        </p>
      )}
    </Card>
  );
}

function IntakeCard({ held }: { held: Held }) {
  const { state } = held;
  const written = state.intake_report || state.party_brief_a || state.party_brief_b;
  return (
    <Card
      title="Intake"
      about="A neutral brief of each party, and the report that opens the session."
    >
      {state.phase === "INTAKE" && (
        <div>
          <Button
            onClick={() =>
              held.act("Writing the briefs and the intake report", async () => {
                await held.mediation.intake();
              })
            }
            disabled={held.task.busy}
          >
            {written ? "Write them again" : "Write the briefs and the report"}
          </Button>
        </div>
      )}
      {written && (
        <div class="stack">
          {[
            [`Brief of ${state.stakeholder_a}`, state.party_brief_a],
            [`Brief of ${state.stakeholder_b}`, state.party_brief_b],
            ["Intake report", state.intake_report],
          ].map(([title, text]) =>
            text ? (
              <section class="stack tight" aria-label={title ?? ""}>
                <h3>{title}</h3>
                <RichText text={text} />
              </section>
            ) : null,
          )}
        </div>
      )}
      {state.intake_objections.length > 0 && (
        <section class="stack tight" aria-label="Objections">
          <h3>Objections on the record</h3>
          <ul>
            {state.intake_objections.map(({ contributor, objection }) => (
              <li>
                <span class="muted">{contributor}:</span> {objection}
              </li>
            ))}
          </ul>
        </section>
      )}
    </Card>
  );
}

const SPEAKERS: Record<string, string> = { gemini: "Mediator", system: "Velmora" };

function History({ state }: { state: MediationState }) {
  if (!state.dialogue_history.length) return null;
  return (
    <div class="history stack tight" role="log" aria-label="What has been said" tabIndex={0}>
      {state.dialogue_history.map((entry) => (
        <article
          class={`entry ${entry.role === "gemini" ? "mediator" : entry.role}`}
          aria-label={entry.contributor ?? SPEAKERS[entry.role] ?? entry.role}
        >
          <span class="eyebrow">
            {entry.contributor ?? SPEAKERS[entry.role] ?? entry.role} · {phaseName(entry.phase)}
          </span>
          <RichText text={entry.content} />
        </article>
      ))}
    </div>
  );
}

function Signal({ turn, held }: { turn: MediatorTurn; held: Held }) {
  if (turn.candidate_maxim) {
    return (
      <Notice>
        <div class="stack tight">
          <p>
            The mediator hears a shared principle: <q>{turn.candidate_maxim}</q>
          </p>
          <div>
            <Button
              onClick={() =>
                held.act("Storing the agreed maxim", async () => {
                  await held.mediation.setMaxim(turn.candidate_maxim);
                })
              }
            >
              Take it as the agreed maxim
            </Button>
          </div>
        </div>
      </Notice>
    );
  }
  if (turn.suggest_advance)
    return <Notice>The mediator thinks this phase has done its work.</Notice>;
  if (turn.reframe_ready) return <Notice>The mediator has a reframe ready.</Notice>;
  return null;
}

function Conversation({ held }: { held: Held }) {
  const { state, mediation } = held;
  const [message, setMessage] = useState("");
  const [objection, setObjection] = useState("");
  const [turn, setTurn] = useState<MediatorTurn>();
  const speak = () =>
    held.act("The mediator is answering", async () => {
      setTurn(undefined);
      setTurn(await mediation.turn(message.trim()));
      setMessage("");
    });
  const object = () =>
    held.act("Putting the objection on the record", async () => {
      await mediation.object(objection.trim());
      setObjection("");
    });
  const open = !isClosed(state.phase) && state.phase !== "PENDING";
  return (
    <Card title="The mediation">
      <History state={state} />
      {turn && <Signal turn={turn} held={held} />}
      {open && (
        <>
          <Form onSubmit={speak}>
            <TextArea label="Say to the mediator" value={message} onChange={setMessage} rows={2} />
            <div>
              <Button look="primary" disabled={held.task.busy || !message.trim()}>
                Send
              </Button>
            </div>
          </Form>
          <details>
            <summary>Object to how the situation is described</summary>
            <Form onSubmit={object}>
              <TextArea label="Your objection" value={objection} onChange={setObjection} rows={2} />
              <div>
                <Button disabled={held.task.busy || !objection.trim()}>Put it on the record</Button>
              </div>
            </Form>
          </details>
        </>
      )}
    </Card>
  );
}

function NextPhase({ held }: { held: Held }) {
  const [waiting, setWaiting] = useState<string[]>();
  if (!CONFIRMABLE.has(held.state.phase ?? "")) return null;
  const confirm = () =>
    held.act("Confirming", async () => {
      const answer = await held.mediation.confirm();
      if (!answer.ok) return "This phase cannot be left that way.";
      setWaiting(answer.advanced ? undefined : (answer.waiting_for ?? undefined));
      return answer.advanced ? `Now in ${phaseName(answer.new_phase)}.` : undefined;
    });
  return (
    <Card title="Move on" about="The next phase starts once every party has confirmed.">
      {waiting && <p role="status">Waiting for {waiting.join(", ")}.</p>}
      <div>
        <Button onClick={confirm} disabled={held.task.busy}>
          This phase has done its work
        </Button>
      </div>
    </Card>
  );
}

function RightsResult({ state, answer }: { state: MediationState; answer?: Ratification }) {
  const verdict = answer?.ci_verdict ?? state.ci_verdict;
  if (!verdict) return null;
  const unverified = answer?.rights_unverified_parties ?? state.rights_unverified_parties;
  const affected = answer?.rights_affected_agents ?? state.rights_affected_agents;
  const audit = answer?.argument_audit ?? state.argument_audit;
  const distance = answer?.ci_ie_score ?? state.ci_ie_score ?? 0;
  return (
    <section class="stack tight" aria-label="Rights result">
      <p class="finding-meta">
        <Badge tone={VERDICT_TONES[verdict] ?? "neutral"}>{verdict}</Badge>
        <span class="muted">KS distance {distance.toFixed(3)}</span>
      </p>
      {unverified.length > 0 && (
        <Notice tone="caution">
          Not verified: no declared ends were found for {unverified.join(", ")}, so nobody can say
          that the maxim leaves their rights intact.
        </Notice>
      )}
      {verdict === "UNVERIFIED" && unverified.length === 0 && (
        <Notice tone="caution">
          The maxim could not be rated, so its effect on the parties is not known. Ratify again to
          check once more.
        </Notice>
      )}
      {affected.length > 0 && <p>Shut out: {affected.join(", ")}</p>}
      {audit && <RichText text={audit} />}
    </section>
  );
}

/** Whether the party accepted an earlier wording, whose ratification the new one withdrew. */
function ratifiedAnotherText(state: MediationState, tag: string) {
  if (state.ratifications[tag]) return false;
  return state.dialogue_history.some(
    (entry) =>
      entry.role === "system" && entry.contributor === tag && entry.phase === "RATIFICATION",
  );
}

function Agreement({ held }: { held: Held }) {
  const { state, mediation } = held;
  const [maxim, setMaxim] = useState(state.agreed_maxim);
  const [answer, setAnswer] = useState<Ratification>();
  useEffect(() => setMaxim(state.agreed_maxim), [state.agreed_maxim]);
  const store = () =>
    held.act("Storing the agreed maxim", async () => {
      if (!(await mediation.setMaxim(maxim.trim())))
        throw new Error("The maxim was not stored: this session no longer takes one.");
    });
  const ratify = () =>
    held.act("Ratifying", async () => {
      const signed = await mediation.ratify();
      setAnswer(signed);
      if (!signed.all_ratified) return "Your ratification is recorded.";
    });
  const signed = Object.entries(state.ratifications)
    .filter(([, yes]) => yes)
    .map(([party]) => party);
  const stage = state.phase ?? "";
  // What a ratification signs; the service refuses one while there is none.
  const agreed = state.agreed_maxim.trim() !== "";
  const signable = stage === "RATIFICATION" || stage === "COMPLETE";
  return (
    <Card title="The agreed maxim" about="The principle that both parties can accept.">
      {agreed && (
        <blockquote>
          <RichText text={state.agreed_maxim} />
        </blockquote>
      )}
      {stage === "RATIFICATION" && !agreed && (
        <Notice tone="caution">
          No maxim has been agreed yet, so there is nothing to ratify. Word the maxim below and
          store it; then each party can accept it.
        </Notice>
      )}
      {!isClosed(stage) && stage !== "PENDING" && (
        <Form onSubmit={store}>
          <TextArea label="Word the maxim" value={maxim} onChange={setMaxim} rows={2} />
          <div>
            <Button
              disabled={held.task.busy || !maxim.trim() || maxim.trim() === state.agreed_maxim}
            >
              Store the wording
            </Button>
          </div>
        </Form>
      )}
      {signable && agreed && ratifiedAnotherText(state, mediation.tag) && (
        <Notice tone="caution">
          The maxim changed since you ratified it; read it and ratify again.
        </Notice>
      )}
      {signed.length > 0 && <p class="small">Ratified by {signed.join(", ")}.</p>}
      {signable && agreed && (
        <div>
          <Button look="primary" onClick={ratify} disabled={held.task.busy}>
            {stage === "COMPLETE" ? "Check the rights again" : "I can and do accept this principle"}
          </Button>
        </div>
      )}
      <RightsResult state={state} answer={answer} />
    </Card>
  );
}

function HandOver({ mediation }: { mediation: AsyncMediation }) {
  const task = useTask();
  const [checkpoint, setCheckpoint] = useState("");
  const make = () =>
    task.run("Sealing your copy", async () => setCheckpoint(await mediation.checkpoint()));
  const copy = () =>
    task.run("Copying", async () => {
      await navigator.clipboard.writeText(checkpoint);
      return "Copied. Send it to the other party.";
    });
  return (
    <Card
      title="Hand the session over"
      about="The other party imports this text to carry the session on. Your copy stays as it is."
    >
      <div class="row">
        <Button onClick={make} disabled={task.busy}>
          Make a checkpoint
        </Button>
        {checkpoint && (
          <Button look="quiet" onClick={copy} disabled={task.busy}>
            Copy it
          </Button>
        )}
      </div>
      {checkpoint && (
        <p class="checkpoint" aria-label="Checkpoint">
          {checkpoint}
        </p>
      )}
      <Progress task={task} />
    </Card>
  );
}

function Leave({
  mediation,
  state,
  onLeft,
}: {
  mediation: LiveMediation;
  state: MediationState;
  onLeft: () => void;
}) {
  const task = useTask();
  if (isClosed(state.phase)) return null;
  const leave = () =>
    task.run("Leaving the session", async () => {
      await mediation.abandon();
      onLeft();
    });
  return (
    <div class="stack tight">
      <div>
        <Button look="danger" onClick={leave} disabled={task.busy}>
          Abandon the mediation
        </Button>
      </div>
      <Progress task={task} />
    </div>
  );
}

/** One mediation as one of its parties sees it, read again while the other may act. */
export function SessionView({ mediation, onClose }: { mediation: Mediation; onClose: () => void }) {
  const task = useTask();
  const [state, setState] = useState<MediationState>();
  const [unread, setUnread] = useState<string>();
  const read = async () => {
    try {
      setState(await mediation.state());
      setUnread(undefined);
    } catch (error) {
      setUnread(error instanceof Error ? error.message : String(error));
    }
  };
  useEffect(() => {
    void read();
    if (!mediation.live) return;
    const timer = setInterval(() => void read(), POLL_MS);
    return () => clearInterval(timer);
  }, [mediation]);
  const act = async (doing: string, action: () => Promise<string | void>) => {
    const done = await task.run(doing, action);
    await read();
    return done;
  };
  return (
    <div class="stack loose">
      <div class="row spread">
        <h1>Mediation</h1>
        <Button look="quiet" onClick={onClose}>
          All my mediations
        </Button>
      </div>
      {unread && <Notice tone="bad">{unread}</Notice>}
      {state && (
        <div class="mediation-layout">
          <div class="stack loose">
            <Overview held={{ mediation, state, task, act }} />
            <Progress task={task} />
            <Conversation held={{ mediation, state, task, act }} />
          </div>
          <div class="stack loose">
            <NextPhase held={{ mediation, state, task, act }} />
            <IntakeCard held={{ mediation, state, task, act }} />
            <Agreement held={{ mediation, state, task, act }} />
            {mediation instanceof AsyncMediation && <HandOver mediation={mediation} />}
            {mediation instanceof LiveMediation && (
              <Leave mediation={mediation} state={state} onLeft={() => void read()} />
            )}
          </div>
        </div>
      )}
    </div>
  );
}
