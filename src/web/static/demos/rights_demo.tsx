import { useState } from "preact/hooks";

import { CUSTOM_RULE, type DemoRule, type RightsDemo, demos } from "../api/demos";
import { Button, Form, TextArea } from "../components/controls";
import { Notice } from "../components/surfaces";
import { Load, Progress, useTask } from "../components/task";
import { Term } from "../components/term";
import { VerdictBadge } from "../components/verdict_badge";

function Finding({ result }: { result: RightsDemo }) {
  const verdict = result.verdict ?? "UNKNOWN";
  return (
    <div class="stack" aria-live="polite">
      <div class="row">
        <span class="eyebrow">{result.rule_label}</span>
        <VerdictBadge code={verdict} track="organization" otherwise="Not assessed" />
      </div>
      <p>{result.rule}</p>
      {result.affected_agents.length > 0 && (
        <Notice tone="bad">
          The <Term word="interference check" /> found every path of theirs blocked:{" "}
          {result.affected_agents.join(", ")}.
        </Notice>
      )}
      {Object.keys(result.ks_fractions).length > 0 && (
        <table class="scores">
          <thead>
            <tr>
              <th scope="col">Stakeholder</th>
              <th scope="col">Share of their ends that the rule leaves them</th>
            </tr>
          </thead>
          <tbody>
            {Object.entries(result.ks_fractions).map(([name, fraction]) => (
              <tr>
                <td>{name}</td>
                <td>{Math.round(fraction * 100)} %</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {result.narrative && <p class="rich-text">{result.narrative}</p>}
      <p class="muted small">{result.proposer_note}</p>
    </div>
  );
}

function RuleChooser({ rules }: { rules: DemoRule[] }) {
  const task = useTask();
  const [chosen, setChosen] = useState(rules[0]?.id ?? CUSTOM_RULE);
  const [custom, setCustom] = useState("");
  const [result, setResult] = useState<RightsDemo>();

  async function suggest() {
    await task.run("Asking for a rule", async () => {
      setCustom(await demos.suggestRule(result?.verdict ?? ""));
      setChosen(CUSTOM_RULE);
    });
  }
  const analyse = () =>
    task.run("Testing the rule against everyone’s ends", async () =>
      setResult(await demos.rights(chosen, custom)),
    );

  return (
    <Form onSubmit={analyse}>
      <fieldset class="stack tight">
        <legend class="visually-hidden">Rule</legend>
        {[...rules, { id: CUSTOM_RULE, label: "Your own rule", text: "", note: "" }].map((rule) => (
          <label class="checkbox">
            <input
              type="radio"
              name="rule"
              checked={chosen === rule.id}
              onChange={() => setChosen(rule.id)}
            />
            <span>
              <strong>{rule.label}</strong>
              {rule.text && <span class="muted"> — {rule.text}</span>}
            </span>
          </label>
        ))}
      </fieldset>
      {chosen === CUSTOM_RULE && (
        <TextArea label="Your rule" value={custom} onChange={setCustom} rows={3} required />
      )}
      <Progress task={task} />
      <div class="row">
        <Button look="primary" disabled={task.busy}>
          Test the rule
        </Button>
        <Button disabled={task.busy} onClick={() => void suggest()}>
          Suggest a rule
        </Button>
      </div>
      {result && <Finding result={result} />}
    </Form>
  );
}

/** Robin proposes how the band's stores are governed; the test asks what that does to the others. */
export function RightsDemoPanel() {
  return (
    <Load doing="Reading the rules" load={demos.rules}>
      {(rules) => <RuleChooser rules={rules} />}
    </Load>
  );
}
