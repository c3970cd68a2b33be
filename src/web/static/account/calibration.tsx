import type { ComponentChildren } from "preact";
import { useState } from "preact/hooks";

import { type CalibrationRun, runCalibration } from "../api/account";
import type { Session } from "../api/session";
import { verdictLabel } from "../api/verdicts";
import { Button } from "../components/controls";
import { Badge, Notice } from "../components/surfaces";
import { Progress, useTask } from "../components/task";

export const ABOUT_CALIBRATION =
  "Four maxims with known verdicts show whether your model rates as Velmora expects. " +
  "It takes about eight model calls, and can take a few minutes.";

const CASES: Record<string, string> = {
  perfect_self: "Deceiving yourself",
  perfect_other: "A false promise",
  imperfect_self: "Neglecting your talents",
  imperfect_other: "Never helping others",
};

function Results({ run, remedy }: { run: CalibrationRun; remedy: string }) {
  const error = run.results.find((result) => result.error)?.error;
  return (
    <>
      <table>
        <thead>
          <tr>
            <th>Maxim</th>
            <th>Verdict</th>
          </tr>
        </thead>
        <tbody>
          {run.results.map(({ category_id, verdict, expected, pass }) => (
            <tr>
              <td>{CASES[category_id]}</td>
              <td class="row spread">
                {verdictLabel(verdict) ?? "Not rated"}
                <Badge tone={pass ? "good" : "warn"}>
                  {pass ? "As expected" : `Expected ${verdictLabel(expected)}`}
                </Badge>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      {error ? (
        <Notice tone="bad">{`Not every maxim could be rated. Try again.\n\n${error}`}</Notice>
      ) : run.all_pass ? (
        <Notice tone="good">All four verdicts are as expected.</Notice>
      ) : (
        <Notice tone="caution">
          This model does not rate quite as expected. You can go on, but weigh its verdicts with
          care, or {remedy}.
        </Notice>
      )}
    </>
  );
}

interface CalibrationProps {
  session: Session;
  onRun?: () => void;
  /** Where to choose another model, from where the calibration runs. */
  remedy?: string;
  /** Further buttons. */
  children?: ComponentChildren;
}

export function Calibration({
  session,
  onRun,
  remedy = "choose another model in Settings",
  children,
}: CalibrationProps) {
  const task = useTask();
  const [run, setRun] = useState<CalibrationRun>();
  const start = () =>
    task.run("Testing four maxims", async () => {
      setRun(undefined);
      setRun(await runCalibration(session));
      onRun?.();
    });
  return (
    <>
      {run && <Results run={run} remedy={remedy} />}
      <Progress task={task} />
      <div class="row">
        <Button onClick={start} disabled={task.busy}>
          {run ? "Run it again" : "Run calibration"}
        </Button>
        {children}
      </div>
    </>
  );
}
