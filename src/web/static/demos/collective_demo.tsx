import { useState } from "preact/hooks";

import { type CollectiveDemo, demos } from "../api/demos";
import { Button } from "../components/controls";
import { Progress, useTask } from "../components/task";

const SCENARIOS = [
  {
    id: "allocation",
    name: "Share out the stores",
    who: "Robin Hood, Little John and Maid Marian",
  },
  { id: "convoy", name: "The Sheriff’s convoy", who: "Robin Hood and Little John" },
] as const;

const score = (value: number | null) => (value === null ? "—" : value.toFixed(4));

function Result({ demo }: { demo: CollectiveDemo }) {
  return (
    <div class="stack">
      <p>{demo.situation}</p>
      <div class="table-frame" tabIndex={0} role="region" aria-label="Scores by person">
        <table class="scores">
          <thead>
            <tr>
              <th scope="col">Option</th>
              {demo.participants.map((name) => (
                <th scope="col">{name}</th>
              ))}
              <th scope="col">Mean</th>
            </tr>
          </thead>
          <tbody>
            {demo.matrix.map((row) => (
              <tr>
                <th scope="row">{row.option}</th>
                {demo.participants.map((name) => (
                  <td>{score(row.personal_scores[name] ?? null)}</td>
                ))}
                <td>
                  <strong>{score(row.mean_ie)}</strong>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <p class="muted small">Incoherence with each person’s own graph: lower fits better.</p>
      <p class="rich-text">{demo.narrative}</p>
    </div>
  );
}

/** Each character's own graph judges the same two options. */
export function CollectiveDemoPanel() {
  const task = useTask();
  const [demo, setDemo] = useState<CollectiveDemo>();
  function run(scenario: (typeof SCENARIOS)[number]) {
    setDemo(undefined);
    return task.run(`Assessing the options for ${scenario.who}`, async () =>
      setDemo(await demos.collective(scenario.id)),
    );
  }
  return (
    <div class="stack">
      <div class="row">
        {SCENARIOS.map((scenario) => (
          <Button disabled={task.busy} onClick={() => void run(scenario)}>
            {scenario.name}
          </Button>
        ))}
      </div>
      <Progress task={task} />
      {demo && <Result demo={demo} />}
    </div>
  );
}
