/** The leaf interview: Branch by Branch, what the person does toward it. */
import { useEffect, useState } from "preact/hooks";

import { type LeafTurn, leafTurn, startLeafInterview } from "../api/seeding";
import type { Session } from "../api/session";
import { Button } from "../components/controls";
import { sendUnsentFirst } from "../components/message_box";
import { Badge, Card } from "../components/surfaces";
import { Progress, useTask } from "../components/task";
import { Exchange, type Said } from "./exchange";

interface LeafInterviewProps {
  session: Session;
  /** The Branches to ask about; all that have no Leaf when it is empty. */
  branchIds: string[];
  onClose: () => void;
}

export function LeafInterview({ session, branchIds, onClose }: LeafInterviewProps) {
  const task = useTask();
  const [said, setSaid] = useState<Said[]>([]);
  const [turn, setTurn] = useState<LeafTurn>();
  const [written, setWritten] = useState(0);

  useEffect(() => {
    void task.run("Finding Branches without activities", async () => {
      const first = await startLeafInterview(session, branchIds);
      setSaid([{ from: "Velmora", text: first.response }]);
      setTurn(first);
    });
  }, [branchIds.join()]);

  /** The answer, or nothing when the turn failed. */
  async function answered(text: string, force_exit = false) {
    let next: LeafTurn | undefined;
    await task.run("Noting what you do", async () => {
      next = await leafTurn(session, text, force_exit);
      setSaid((before) => [
        ...before,
        ...(force_exit ? [] : [{ from: "You" as const, text }]),
        { from: "Velmora", text: next!.response },
      ]);
      setWritten((count) => count + next!.leaves_written);
      setTurn(next);
    });
    return next;
  }
  const draft = useState("");
  /** What is still in the box is noted first, and may have ended the interview by itself. */
  const stop = () =>
    sendUnsentFirst(draft, answered, async (last) => {
      if (!(last ?? turn)?.done) await answered("", true);
    });

  return (
    <Card title="Leaves for your Branches" about="Each activity you name becomes a Leaf.">
      {turn?.current_branch && !turn.done && (
        <p>
          About <Badge>{turn.current_branch}</Badge>
        </p>
      )}
      {turn && !turn.done ? (
        <Exchange
          said={said}
          task={task}
          label="What you do"
          onSend={async (text) => !!(await answered(text))}
          draft={draft}
        >
          <Button look="quiet" onClick={stop} disabled={task.busy}>
            Stop for now
          </Button>
        </Exchange>
      ) : (
        <div class="stack">
          {said.length > 0 && <p role="status">{said.at(-1)!.text}</p>}
          <Progress task={task} />
          {written > 0 && <p class="muted">Leaves added to your graph: {written}.</p>}
          <div>
            <Button onClick={onClose}>Close</Button>
          </div>
        </div>
      )}
    </Card>
  );
}
