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

function Review(props: { turn: ExploreTurn; busy: boolean; onSay: (text: string) => void }) {
  const { turn, busy, onSay } = props;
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
        <Button look="quiet" onClick={() => onSay("done")} disabled={busy}>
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
  const say = (text: string) =>
    task.run("Thinking", async () => {
      const next = await exploreTurn(session, text);
      setSaid((before) => [...before, ...answer(text, next)]);
      setTurn(next);
      if (next.nodes_written > 0) props.onWritten();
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
        <Exchange said={said} task={task} label="Your answer" onSend={say}>
          <Button look="quiet" onClick={() => say("ready")} disabled={task.busy}>
            I have said enough
          </Button>
        </Exchange>
      )}
      {phase === "E2" && (
        <>
          <Review turn={turn!} busy={task.busy} onSay={(text) => void say(text)} />
          <Exchange said={said.slice(-1)} task={task} label="Refine the candidate" onSend={say} />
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
