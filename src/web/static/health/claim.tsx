import { claimMaxim } from "../api/health";
import type { Session } from "../api/session";
import { Button } from "../components/controls";
import { Progress, useTask } from "../components/task";

/** After a verdict: the person says that the maxim tested is really theirs. */
export function ClaimMaxim({ session }: { session: Session }) {
  const task = useTask();
  const claim = () =>
    task.run("Claiming", async () => {
      const { claimed, maxim_text } = await claimMaxim(session);
      if (!claimed) throw new Error("No recorded verdict carries this maxim yet.");
      return `“${maxim_text}” now counts as your own.`;
    });
  return (
    <div class="stack tight">
      <p class="muted small">
        Only maxims that you claim count in the coherence of your own maxims.
      </p>
      <Progress task={task} />
      {!task.done && (
        <div>
          <Button look="quiet" disabled={task.busy} onClick={claim}>
            This maxim is mine
          </Button>
        </div>
      )}
    </div>
  );
}
