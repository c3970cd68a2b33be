/** The Explorer: an interview, the review of the Branches distilled from it, and their write. */
import { useState } from "preact/hooks";

import type { Session } from "../api/session";
import {
  type BranchDetail,
  type Candidate,
  type ExploreTurn,
  exploreTurn,
  startExplorer,
} from "../api/seeding";
import { Button, Select } from "../components/controls";
import { type Draft, sendUnsentFirst } from "../components/message_box";
import { Badge, Card } from "../components/surfaces";
import { Progress, useTask } from "../components/task";
import { Exchange, type Said } from "./exchange";

const DEPTHS = [
  { id: "1", name: "Quick: about seven answers" },
  { id: "2", name: "Standard: about eight answers" },
  { id: "3", name: "Deep: about ten answers" },
];

/** "Care", "Root Freedom", as the service labels a written Branch. */
export const endLabel = (id: string) =>
  id
    .replace(/^BOUGH_/, "")
    .split("_")
    .map((word) => word.charAt(0) + word.slice(1).toLowerCase())
    .join(" ");

const boughOf = (candidate: Candidate) => endLabel(candidate.basal_connections?.[0] ?? "");

interface ReviewProps {
  turn: ExploreTurn;
  busy: boolean;
  onSay: (text: string) => void;
  onStop: () => void;
}

function Review({ turn, busy, onSay, onStop }: ReviewProps) {
  const candidate = turn.e2_candidate!;
  return (
    <section class="card stack candidate" aria-label="Candidate Branch">
      <p class="eyebrow">
        Candidate {turn.e2_idx + 1} of {turn.e2_total}
      </p>
      <h3>{candidate.name}</h3>
      {candidate.description && <p>{candidate.description}</p>}
      {boughOf(candidate) && (
        <p>
          <Badge>{boughOf(candidate)}</Badge>
        </p>
      )}
      <div class="row">
        <Button look="primary" onClick={() => onSay("y")} disabled={busy}>
          Approve
        </Button>
        <Button onClick={() => onSay("skip")} disabled={busy}>
          Skip
        </Button>
        <Button onClick={() => onSay("approve all")} disabled={busy}>
          Approve all
        </Button>
        <Button look="quiet" onClick={onStop} disabled={busy}>
          Stop
        </Button>
      </div>
      <p class="muted small">To refine it, say below what is not quite right.</p>
    </section>
  );
}

function Written(props: { branches: BranchDetail[]; onLeaves: (ids: string[]) => void }) {
  if (!props.branches.length) return null;
  return (
    <div class="stack">
      <ul class="written" aria-label="Branches written">
        {props.branches.map(({ name, bough }) => (
          <li>
            {name} {bough && <Badge tone="good">{bough}</Badge>}
          </li>
        ))}
      </ul>
      <div>
        <Button onClick={() => props.onLeaves(props.branches.map(({ branch_id }) => branch_id))}>
          Add what you do toward them
        </Button>
      </div>
    </div>
  );
}

interface ExplorerProps {
  session: Session;
  /** After the approved Branches have been written. */
  onWritten: () => void;
  onLeaves: (ids: string[]) => void;
}

export function Explorer(props: ExplorerProps) {
  const { session } = props;
  const task = useTask();
  const [depth, setDepth] = useState("2");
  const [said, setSaid] = useState<Said[]>([]);
  const [turn, setTurn] = useState<ExploreTurn>();

  const answer = (text: string, from: ExploreTurn) => [
    ...(text ? [{ from: "You" as const, text }] : []),
    { from: "Velmora" as const, text: from.response },
  ];
  const begin = () =>
    task.run("Opening the interview", async () => {
      const opened = await startExplorer(session, Number(depth));
      setSaid(answer("", opened));
      setTurn(opened);
    });
  /** The answer, or nothing when the turn failed. */
  async function answered(text: string) {
    let next: ExploreTurn | undefined;
    await task.run("Thinking", async () => {
      next = await exploreTurn(session, text);
      setSaid((before) => [...before, ...answer(text, next!)]);
      setTurn(next);
      if (next.nodes_written > 0) props.onWritten();
    });
    return next;
  }
  const say = async (text: string) => !!(await answered(text));
  const answering = useState("");
  const refining = useState("");
  /** What is still in the box is said first, and may have ended the phase by itself. */
  const finishing = (draft: Draft, phase: ExploreTurn["explore_phase"], word: string) => () =>
    sendUnsentFirst(draft, answered, async (last) => {
      if ((last ?? turn)?.explore_phase === phase) await say(word);
    });

  const phase = turn?.explore_phase;
  return (
    <Card
      title="Explorer"
      about="Talk about what you care for. Velmora distils Branches from it, and you review each one."
    >
      {(!turn || phase === "DONE") && (
        <div class="stack">
          <Select
            label="Length of the interview"
            value={depth}
            onChange={setDepth}
            options={DEPTHS}
          />
          <div>
            <Button look={turn ? undefined : "primary"} onClick={begin} disabled={task.busy}>
              {turn ? "Explore again" : "Start the interview"}
            </Button>
          </div>
        </div>
      )}
      {phase === "E1" && (
        <Exchange said={said} task={task} label="Your answer" onSend={say} draft={answering}>
          <Button look="quiet" onClick={finishing(answering, "E1", "ready")} disabled={task.busy}>
            I have said enough
          </Button>
        </Exchange>
      )}
      {phase === "E2" && (
        <>
          <Review
            turn={turn!}
            busy={task.busy}
            onSay={(text) => void say(text)}
            onStop={finishing(refining, "E2", "done")}
          />
          <Exchange
            said={said.slice(-1)}
            task={task}
            label="Refine the candidate"
            onSend={say}
            draft={refining}
          />
        </>
      )}
      {phase === "DONE" && (
        <div class="stack">
          <p role="status">{turn!.response}</p>
          <Written branches={turn!.branch_details} onLeaves={props.onLeaves} />
        </div>
      )}
      {phase !== "E1" && phase !== "E2" && <Progress task={task} />}
    </Card>
  );
}
