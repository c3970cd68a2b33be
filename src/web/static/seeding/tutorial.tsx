/** The tutorial: a question about each Bough, each answer a Branch. */
import { useState } from "preact/hooks";

import { type TutorialTurn, startTutorial, tutorialTurn } from "../api/seeding";
import type { Session } from "../api/session";
import { Button, Checkbox } from "../components/controls";
import { Card } from "../components/surfaces";
import { Progress, useTask } from "../components/task";
import { Exchange, type Said } from "./exchange";

export function Tutorial(props: { session: Session; onWritten: () => void }) {
  const { session } = props;
  const task = useTask();
  const [demo, setDemo] = useState(false);
  const [said, setSaid] = useState<Said[]>([]);
  const [turn, setTurn] = useState<TutorialTurn>();

  const begin = () =>
    task.run("Opening the tutorial", async () => {
      const opened = await startTutorial(session, demo);
      setSaid([{ from: "Velmora", text: opened.response }]);
      setTurn(opened);
    });
  const say = (text: string) =>
    task.run("Noting your answer", async () => {
      const next = await tutorialTurn(session, text);
      setSaid((before) => [
        ...before,
        { from: "You", text },
        { from: "Velmora", text: next.response },
      ]);
      setTurn(next);
      if (next.nodes_written > 0) props.onWritten();
    });

  return (
    <Card title="Tutorial" about="Eight questions, one for each Bough of the manifold.">
      {!turn && (
        <div class="stack">
          <Checkbox
            label="Demo mode: write nothing to my graph"
            checked={demo}
            onChange={setDemo}
          />
          <div>
            <Button onClick={begin} disabled={task.busy}>
              Start the tutorial
            </Button>
          </div>
          <Progress task={task} />
        </div>
      )}
      {turn && !turn.tutorial_complete && (
        <>
          <progress max={8} value={turn.bough_idx} aria-label="Boughs covered" />
          <Exchange said={said} task={task} label="Your answer" onSend={say}>
            <Button look="quiet" onClick={() => say("skip")} disabled={task.busy}>
              Skip
            </Button>
          </Exchange>
        </>
      )}
      {turn?.tutorial_complete && <p role="status">{turn.response}</p>}
    </Card>
  );
}
