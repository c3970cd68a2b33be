/** What the assessed options leave uncovered, whom each task fits, and a disputed option's rights. */
import { useState } from "preact/hooks";

import type { OptionEntry } from "../api/collective";
import {
  type AssignmentPlan,
  type CoverageReport,
  type RightsVerdict,
  assignmentPlan,
  coverageGaps,
  rightsVerdict,
} from "../api/deliberation";
import type { Session } from "../api/session";
import { Button } from "../components/controls";
import { RichText } from "../components/rich_text";
import { Badge, Card, Notice, type Tone } from "../components/surfaces";
import { Progress, useTask } from "../components/task";
import { VerdictBadge } from "../components/verdict_badge";
import { endLabel } from "../decide/words";

const wordOf = (verdict: string) => verdict.toLowerCase().replace(/_/g, " ");
const percent = (fraction: number) => `${Math.round(fraction * 100)} %`;
const names = (list: string[]) => list.join(", ") || "nobody";

const READINESS: Record<string, Tone> = { READY: "good", UNASSIGNABLE: "bad" };

function Verdict({ verdict }: { verdict: string }) {
  if (verdict in READINESS) return <Badge tone={READINESS[verdict]}>{wordOf(verdict)}</Badge>;
  return <VerdictBadge code={verdict} otherwise={wordOf(verdict)} />;
}

function Coverage({ report }: { report: CoverageReport }) {
  if (!report.graph_ready) {
    return <p class="muted">No ratified end names a Bough yet, or no assessment is stored.</p>;
  }
  const gaps = new Set(report.gaps.map((gap) => gap.bough_id));
  return (
    <div class="stack tight">
      <p>
        {percent(report.coverage_fraction)} of the Boughs that the ratified ends target are
        strengthened by some assessed option.
      </p>
      <ul>
        {report.targeted_boughs.map((bough) => (
          <li>
            {endLabel(bough)}{" "}
            {gaps.has(bough) ? <Badge tone="warn">gap</Badge> : <Badge tone="good">covered</Badge>}
          </li>
        ))}
      </ul>
    </div>
  );
}

function Plan({ plan }: { plan: AssignmentPlan }) {
  const people = Object.keys(plan.matrix[0]?.per_participant ?? {});
  return (
    <div class="stack tight">
      <p>
        The plan is <Verdict verdict={plan.verdict} />
      </p>
      {plan.missing_graphs && (
        <Notice tone="caution">
          No graph on this computer for {names(plan.missing_graphs)}, who are left out.
        </Notice>
      )}
      <div class="table-frame">
        <table>
          <thead>
            <tr>
              <th>Task</th>
              {people.map((person) => (
                <th>{person}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {plan.matrix.map((row) => (
              <tr>
                <td>{row.option_name}</td>
                {people.map((person) => {
                  const cell = row.per_participant[person];
                  return (
                    <td>
                      {cell && cell.verdict !== "UNKNOWN" ? (
                        <>
                          {cell.fitness.toFixed(3)} <Verdict verdict={cell.verdict} />
                        </>
                      ) : (
                        "not assessed"
                      )}
                    </td>
                  );
                })}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <p class="small">
        Lower is a better fit. Fits no task: {names(plan.excluded)}. Fits nobody:{" "}
        {plan.unassignable.join(", ") || "no task"}. Carries more than the others:{" "}
        {names(plan.burden_flags)}. Spread of the load {plan.ks_delta.toFixed(3)}.
      </p>
    </div>
  );
}

/** Both analyses read every stored assessment; the plan assesses each task on each graph anew. */
export function Analyses({
  project,
  options,
  session,
}: {
  project: string;
  options: OptionEntry[];
  session: Session;
}) {
  const coverageTask = useTask();
  const planTask = useTask();
  const [report, setReport] = useState<CoverageReport>();
  const [plan, setPlan] = useState<AssignmentPlan>();
  const findGaps = () =>
    coverageTask.run("Comparing the assessments with the ratified ends", async () =>
      setReport(await coverageGaps(project, options)),
    );
  const makePlan = () =>
    planTask.run("Assessing each task on each participant’s graph", async () =>
      setPlan(await assignmentPlan(session, project, options)),
    );
  return (
    <Card
      title="Analyses"
      about="Which Boughs of the ratified ends no assessed option strengthens, and how well each option, taken as a task, fits each participant. The plan names problems; it assigns nobody, and your session pays for its model calls."
    >
      <div class="row">
        <Button onClick={() => void findGaps()} disabled={coverageTask.busy}>
          Find coverage gaps
        </Button>
        <Button onClick={() => void makePlan()} disabled={planTask.busy || !options.length}>
          Plan the tasks
        </Button>
      </div>
      <Progress task={coverageTask} />
      {report && <Coverage report={report} />}
      <Progress task={planTask} />
      {plan && <Plan plan={plan} />}
    </Card>
  );
}

function Rights({ verdict }: { verdict: RightsVerdict }) {
  return (
    <div class="stack tight">
      <p>
        Rights test: <Verdict verdict={verdict.verdict} />
      </p>
      {verdict.iis_found && <p>Every path of {names(verdict.affected_agents)} is blocked.</p>}
      {Object.keys(verdict.ks_fractions).length > 0 && (
        <p class="small">
          Freedom kept:{" "}
          {Object.entries(verdict.ks_fractions)
            .map(([person, kept]) => `${person} ${percent(kept)}`)
            .join(", ")}
          . Imbalance {verdict.ks_delta.toFixed(3)}.
        </p>
      )}
      {verdict.narrative && <RichText text={verdict.narrative} />}
    </div>
  );
}

/** Run on the option that the decision is about; the verdict is kept on its contestations. */
export function RightsTest({
  project,
  option,
  session,
  onTested,
}: {
  project: string;
  option: string;
  session: Session;
  onTested: () => void;
}) {
  const task = useTask();
  const [verdict, setVerdict] = useState<RightsVerdict>();
  const test = () =>
    task.run(`Testing what “${option}” leaves each participant`, async () => {
      setVerdict(await rightsVerdict(session, project, option));
      onTested();
    });
  return (
    <>
      <div class="row">
        <Button onClick={() => void test()} disabled={task.busy || !option}>
          Run Rights Test
        </Button>
      </div>
      <Progress task={task} />
      {verdict && <Rights verdict={verdict} />}
    </>
  );
}
