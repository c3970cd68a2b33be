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

function TestedMaxim(props: { maxim: string; onChange: (maxim: string) => void }) {
  const [revising, setRevising] = useState(!props.maxim);
  if (revising) {
    return (
      <TextArea
        label="The maxim that was tested"
        hint="Make sure that this is the wording you agreed to."
        rows={2}
        required
        value={props.maxim}
        onChange={props.onChange}
      />
    );
  }
  return (
    <div class="stack tight">
      <p class="eyebrow" id="tested-maxim">
        The maxim that was tested
      </p>
      <blockquote aria-labelledby="tested-maxim">{props.maxim}</blockquote>
      <div>
        <Button look="quiet" onClick={() => setRevising(true)}>
          Revise the wording
        </Button>
      </div>
    </div>
  );
}

/** Shows how a maxim was understood, and has it rated again with the person's clarification. */
export function PathB({ session, verdict, quoted }: PathBProps) {
  // Each with its own progress, so that an error stands beside the button that caused it.
  const reading = useTask();
  const rating = useTask();
  const busy = reading.busy || rating.busy;
  const [maxim, setMaxim] = useState(quoted);
  const [correction, setCorrection] = useState("");
  const [reasoning, setReasoning] = useState("");
  const [second, setSecond] = useState<Verdict>();

  const explain = () =>
    reading.run("Retracing the rating", async () => {
      const account = await explainRating(session, maxim, verdict.impact_list ?? []);
      if (!account) throw new Error("The model gave no account of the rating. Try again.");
      setReasoning(account);
    });
  const rerun = () =>
    rating.run("Rating the maxim again", async () => {
      setSecond(undefined);
      setSecond(await rateAgain(session, maxim, correction));
    });

  return (
    <Form onSubmit={rerun}>
      <TestedMaxim maxim={maxim} onChange={setMaxim} />
      <div>
        <Button onClick={explain} disabled={busy || !maxim.trim()}>
          Show how it was read
        </Button>
      </div>
      <Progress task={reading} />
      {reasoning && <RichText text={reasoning} />}
      <TextArea
        label="What did the reading miss?"
        hint="The new rating is for comparison. The recorded verdict stays as it is."
        rows={2}
        required
        value={correction}
        onChange={setCorrection}
      />
      <Progress task={rating} />
      <div>
        <Button disabled={busy}>Rate it again</Button>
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
