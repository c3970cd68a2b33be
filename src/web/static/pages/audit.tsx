import { Shell, mount } from "../components/page";

import "../decide/decide.css";

import { useEffect, useState } from "preact/hooks";

import { applyRepairs, describeRepair } from "../audit/repairs";
import {
  AuditApi,
  type AuditReply,
  type AuditState,
  type ChatMessage,
  type Finding,
  OPEN_FINDINGS,
  asRepairs,
} from "../api/decide";
import { GraphApi } from "../api/graph";
import { Session, heldByAnEarlierSession, letGo } from "../api/session";
import { type Said, Chat } from "../components/chat";
import { Button } from "../components/controls";
import { Badge, Card, Notice, type Tone } from "../components/surfaces";
import { Load, Progress, type Task, useTask } from "../components/task";

const SEVERITY_TONES: Record<string, Tone> = { high: "bad", medium: "caution", low: "neutral" };
const STATUS_TONES: Record<string, Tone> = {
  pending: "warn",
  resolved: "good",
  dismissed: "neutral",
  superseded: "neutral",
};

interface Tools {
  audit: AuditApi;
  graph: GraphApi;
  task: Task;
  /** Takes the findings as the service now has them. */
  update: (findings: Finding[]) => void;
}

function FindingCard({ finding, tools }: { finding: Finding; tools: Tools }) {
  const { audit, graph, task, update } = tools;
  const repairs = finding.fix_actions ?? [];
  const settle = (action: "resolved" | "dismissed") =>
    task.run(action === "resolved" ? "Repairing the graph" : "Dismissing the finding", async () => {
      if (action === "resolved" && repairs.length) {
        await audit.stillHeld();
        await applyRepairs(graph, repairs);
      }
      update(await audit.settle(finding.id, action));
    });
  return (
    <Card title={finding.title || finding.id} about={finding.explanation}>
      <p class="finding-meta">
        {finding.type && <Badge>{finding.type}</Badge>}
        {finding.severity && (
          <Badge tone={SEVERITY_TONES[finding.severity] ?? "neutral"}>{finding.severity}</Badge>
        )}
        <Badge tone={STATUS_TONES[finding.status] ?? "neutral"}>{finding.status}</Badge>
      </p>
      {finding.proposal && (
        <p>
          <span class="muted">Proposal:</span> {finding.proposal}
        </p>
      )}
      {repairs.length > 0 && (
        <ol class="stack tight" aria-label={`Repairs of ${finding.title || finding.id}`}>
          {repairs.map((action) => (
            <li>{describeRepair(action)}</li>
          ))}
        </ol>
      )}
      {finding.status !== "resolved" && (
        <div class="row">
          <Button onClick={() => settle("resolved")} disabled={task.busy}>
            {repairs.length ? "Repair and resolve" : "Mark resolved"}
          </Button>
          {finding.status === "pending" && (
            <Button look="quiet" onClick={() => settle("dismissed")} disabled={task.busy}>
              Dismiss
            </Button>
          )}
        </div>
      )}
    </Card>
  );
}

/** The repairs that the person authorised in the chat, offered once more before they are made. */
function Authorised(props: { reply: AuditReply; tools: Tools; onDone: () => void }) {
  const { reply, tools } = props;
  const apply = () =>
    tools.task.run("Repairing the graph", async () => {
      await tools.audit.stillHeld();
      await applyRepairs(tools.graph, asRepairs(reply.fix_actions));
      let findings: Finding[] | undefined;
      for (const id of reply.findings_to_resolve) {
        findings = await tools.audit.settle(id, "resolved");
      }
      if (findings) tools.update(findings);
      props.onDone();
      return "The graph is repaired.";
    });
  return (
    <Notice tone="caution">
      <div class="stack tight">
        <strong>Ready to change the graph:</strong>
        <ol>
          {asRepairs(reply.fix_actions).map((action) => (
            <li>{describeRepair(action)}</li>
          ))}
        </ol>
        <div>
          <Button look="primary" onClick={apply} disabled={tools.task.busy}>
            Make these changes
          </Button>
        </div>
      </div>
    </Notice>
  );
}

/** The turn reads no more of the conversation than its latest messages, however long it is. */
const RECENT_MESSAGES = 12;

function Conversation({ tools }: { tools: Tools }) {
  const task = useTask();
  const [history, setHistory] = useState<ChatMessage[]>([]);
  const [offer, setOffer] = useState<AuditReply>();
  const said: Said[] = history.map(({ role, content }) => ({
    from: role === "user" ? "You" : "Velmora",
    text: content,
  }));
  const send = (text: string) =>
    task.run("Thinking it over", async () => {
      const reply = await tools.audit.chat(text, history.slice(-RECENT_MESSAGES));
      setHistory([
        ...history,
        { role: "user", content: text },
        { role: "assistant", content: reply.response },
      ]);
      setOffer(reply.ready_to_act && reply.fix_actions.length ? reply : undefined);
    });
  return (
    <Card title="Talk the findings over" about="Ask why a finding was raised, or disagree with it.">
      <Chat label="Audit chat" said={said} task={task} onSend={send}>
        {offer && <Authorised reply={offer} tools={tools} onDone={() => setOffer(undefined)} />}
      </Chat>
    </Card>
  );
}

function Audit(props: { audit: AuditApi; graph: GraphApi; state: AuditState }) {
  const task = useTask();
  const [state, setState] = useState(props.state);
  const update = (findings: Finding[]) => setState((before) => ({ ...before, findings }));
  const tools = { audit: props.audit, graph: props.graph, task, update };
  const runLabel = state.last_run === null ? "Run the audit" : "Run it again";
  const run = () =>
    task.run("Auditing your graph", async () => {
      await props.audit.run();
      setState(await props.audit.status());
    });
  const pending = state.findings.filter(({ status }) => status === "pending").length;
  const [lost, setLost] = useState(() =>
    heldByAnEarlierSession(props.audit.session, OPEN_FINDINGS, pending > 0),
  );
  props.audit.onLost = () => {
    setLost(true);
    setState((before) => ({ ...before, last_run: null, findings: [] }));
  };
  useEffect(() => {
    if (pending > 0) heldByAnEarlierSession(props.audit.session, OPEN_FINDINGS, true);
    else letGo(props.audit.session, OPEN_FINDINGS);
  }, [pending]);
  return (
    <div class="stack loose">
      <div class="row">
        <Button look="primary" onClick={run} disabled={task.busy}>
          {runLabel}
        </Button>
        {state.last_run !== null && (
          <span class="muted" role="status">
            {state.findings.length} found, {pending} open
          </span>
        )}
      </div>
      <Progress task={task} again={runLabel} />
      {lost && state.last_run === null && (
        <Notice>
          A new session has begun. Velmora keeps your graph, but no longer has the findings that
          were still open. Run the audit again to find them.
        </Notice>
      )}
      {state.last_run !== null && state.findings.length === 0 && (
        <Notice tone="good">The audit found nothing to repair.</Notice>
      )}
      <section class="stack" aria-label="Findings">
        {state.findings.map((finding) => (
          <FindingCard key={finding.id} finding={finding} tools={tools} />
        ))}
      </section>
      {state.last_run !== null && <Conversation tools={tools} />}
      <p>
        <a href="/app#decide">Go on to Decide</a>
      </p>
    </div>
  );
}

async function load() {
  const session = await Session.open(Session.individualIdentity());
  const audit = new AuditApi(session);
  return { audit, graph: new GraphApi(session), state: await audit.status() };
}

mount(
  <Shell title="Audit" track="individual">
    <div class="stack loose">
      <header class="stack tight">
        <h1>Audit your graph</h1>
        <p class="lead">
          Velmora looks for Branches that say the same thing, Leaves in the wrong place, empty
          domains and hindrances that are out of proportion.
        </p>
      </header>
      <Load doing="Reading the audit" load={load}>
        {(loaded) => <Audit {...loaded} />}
      </Load>
    </div>
  </Shell>,
);
