import { useState } from "preact/hooks";

import { type Verdict, explainRating, rateAgain } from "../api/dialogue";
import type { Session } from "../api/session";
import { Button, Form, TextArea } from "../components/controls";
import { RichText } from "../components/rich_text";
import { Progress, useTask } from "../components/task";
import { VerdictCard } from "./verdict";

interface PathBProps {
  session: Session;
  verdict: Verdict;
  /** A guess at the maxim, which no answer carries. */
  quoted: string;
}

/** Shows how a maxim was understood, and has it rated again with the person's clarification. */
export function PathB({ session, verdict, quoted }: PathBProps) {
  const task = useTask();
  const [maxim, setMaxim] = useState(quoted);
  const [correction, setCorrection] = useState("");
  const [reasoning, setReasoning] = useState("");
  const [second, setSecond] = useState<Verdict>();

  const explain = () =>
    task.run("Retracing the rating", async () => {
      const account = await explainRating(session, maxim, verdict.impact_list ?? []);
      if (!account) throw new Error("The model gave no account of the rating. Try again.");
      setReasoning(account);
    });
  const rerun = () =>
    task.run("Rating the maxim again", async () => {
      setSecond(undefined);
      setSecond(await rateAgain(session, maxim, correction));
    });

  return (
    <Form onSubmit={rerun}>
      <TextArea
        label="The maxim that was tested"
        hint="Make sure that this is the wording you agreed to."
        rows={2}
        required
        value={maxim}
        onChange={setMaxim}
      />
      <div>
        <Button onClick={explain} disabled={task.busy || !maxim.trim()}>
          Show how it was read
        </Button>
      </div>
      {reasoning && <RichText text={reasoning} />}
      <TextArea
        label="What did the reading miss?"
        hint="The new rating is for comparison. The recorded verdict stays as it is."
        rows={2}
        required
        value={correction}
        onChange={setCorrection}
      />
      <Progress task={task} />
      <div>
        <Button disabled={task.busy}>Rate it again</Button>
      </div>
      {second && (
        <div class="side-by-side">
          <VerdictCard verdict={verdict} track="individual" caption="First reading" />
          <VerdictCard verdict={second} track="individual" caption="With your clarification" />
        </div>
      )}
    </Form>
  );
}
