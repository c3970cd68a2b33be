import "./reflect.css";

import { useState } from "preact/hooks";

import { BOUGHS } from "../api/ends";
import * as reflect from "../api/reflect";
import type { Session } from "../api/session";
import { Button, Form, TextArea } from "../components/controls";
import { Badge, Notice } from "../components/surfaces";
import { Chat, type Said } from "../components/chat";
import { Confirm } from "../components/confirm";
import { sendUnsentFirst } from "../components/message_box";
import { Progress, type Task, useTask } from "../components/task";

/** The organisational conversation ends with this line, which is for the page and not the person. */
const NARRATIVE_COMPLETE = "[NARRATIVE_COMPLETE]";

export interface ReflectState {
  messages: reflect.Message[];
  /** Waiting for review; null when there are none. */
  proposals: reflect.Proposal[] | null;
  graphNodes: reflect.ThinkTurn["graph_nodes"];
  routing: reflect.ThinkTurn["routing_suggestion"];
  /** What the last close or commit said. */
  outcome: string;
  open: boolean;
}

export const CLOSED: ReflectState = {
  messages: [],
  proposals: null,
  graphNodes: null,
  routing: null,
  outcome: "",
  open: false,
};

/** A conversation as a start, a reopening or a turn leaves it. */
export function opened(turn: reflect.ThinkTurn, before: reflect.Message[] = []): ReflectState {
  const messages = turn.resumed
    ? turn.history
    : [...before, { role: "philosopher", content: turn.response }];
  return { ...CLOSED, messages, graphNodes: turn.graph_nodes, open: true };
}

const boughName = (id: string) => BOUGHS.find((bough) => bough.id === id)?.name ?? id;

/** The shared chat's lines; the closing marker is the page's business, not the person's. */
const said = (messages: reflect.Message[]): Said[] =>
  messages.map(({ role, content }) =>
    role === "person"
      ? { from: "You", text: content }
      : { from: "Velmora", text: content.replace(NARRATIVE_COMPLETE, "").trim() },
  );

function GraphNodes({ nodes }: { nodes: NonNullable<reflect.ThinkTurn["graph_nodes"]> }) {
  return (
    <details>
      <summary class="muted small">What the philosopher sees in your graph</summary>
      <div class="graph-nodes">
        {nodes.branches.map(({ name, bough_label }) => (
          <Badge>
            {name} · {bough_label}
          </Badge>
        ))}
        {nodes.leaves.map((name) => (
          <Badge tone="good">{name}</Badge>
        ))}
      </div>
    </details>
  );
}

interface ProposalsProps {
  proposals: reflect.Proposal[];
  task: Task;
  onRefine: (request: string) => Promise<unknown>;
  onCommit: () => void;
}

function Proposals({ proposals, task, onRefine, onCommit }: ProposalsProps) {
  const [request, setRequest] = useState("");
  return (
    <div class="stack">
      <h3>Proposed Branches</h3>
      <table class="proposals">
        <thead>
          <tr>
            <th>Name</th>
            <th>Description</th>
            <th>Bough</th>
          </tr>
        </thead>
        <tbody>
          {proposals.map((proposal) => (
            <tr>
              <td>{proposal.name}</td>
              <td>{proposal.description}</td>
              <td>{proposal.basal_connections.map(boughName).join(", ")}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <Form onSubmit={() => void onRefine(request).then(() => setRequest(""))}>
        <TextArea
          label="Change something"
          hint="For instance: drop the second one, or call the first one ‘Ring my sister’."
          value={request}
          onChange={setRequest}
        />
        <div class="row">
          <Button disabled={task.busy || !request.trim()}>Refine</Button>
          <Button look="primary" onClick={onCommit} disabled={task.busy}>
            Add them to my graph
          </Button>
        </div>
      </Form>
    </div>
  );
}

interface ReflectProps {
  session: Session;
  mode: reflect.ReflectMode;
  state: ReflectState;
  onChange: (state: ReflectState) => void;
  /** Offered beside a suggestion to go on to Decide. */
  onRoute?: () => void;
}

/** The conversation, its close, and the review of what it proposes. */
export function Reflect({ session, mode, state, onChange, onRoute }: ReflectProps) {
  const task = useTask();
  const finished = state.messages.at(-1)?.content.includes(NARRATIVE_COMPLETE);

  const start = (reset: boolean) =>
    task.run("Opening the conversation", async () =>
      onChange(opened(await reflect.startReflect(session, mode, reset))),
    );
  const send = (input: string) =>
    task.run("The philosopher is thinking", async () => {
      const turn = await reflect.reflectTurn(session, mode, input);
      onChange({
        ...state,
        messages: [
          ...state.messages,
          { role: "person", content: input },
          { role: "philosopher", content: turn.response },
        ],
        routing: turn.routing_suggestion ?? state.routing,
      });
    });
  const reviewed = (turn: reflect.ThinkTurn) =>
    onChange({
      ...state,
      open: false,
      proposals: turn.phase === "REVIEW" ? (turn.proposals ?? []) : null,
      outcome: turn.response,
    });
  const draft = useState("");
  const [asking, setAsking] = useState(false);
  const close = () => sendUnsentFirst(draft, send, review);
  const review = () =>
    task.run("Reviewing the conversation", async () => {
      const turn = await reflect.closeReflect(session, mode);
      // A review that broke off leaves the conversation open, to be closed again.
      if (turn.phase === "THINK") onChange({ ...state, outcome: turn.response });
      else reviewed(turn);
    });
  const refine = (request: string) =>
    task.run("Revising the proposals", async () =>
      reviewed(await reflect.refineProposals(session, mode, request)),
    );
  const commit = () =>
    task.run("Adding them to your graph", async () => {
      const turn = await reflect.commitProposals(session, mode);
      onChange({ ...state, proposals: null, outcome: turn.response });
    });

  return (
    <div class="reflect stack">
      {state.graphNodes && <GraphNodes nodes={state.graphNodes} />}
      {state.outcome && <Notice>{state.outcome}</Notice>}
      {/* The chat shows its own. */}
      {!state.open && <Progress task={task} />}
      {state.proposals && state.proposals.length > 0 && (
        <Proposals proposals={state.proposals} task={task} onRefine={refine} onCommit={commit} />
      )}
      {state.open ? (
        <>
          <Chat
            label="Reflect conversation"
            said={said(state.messages)}
            task={task}
            onSend={send}
            draft={draft}
          >
            {state.routing && (
              <Notice tone="caution">
                <div class="stack tight">
                  <p>
                    You seem to be choosing between options
                    {state.routing.summary ? `: ${state.routing.summary}` : ""}. Decide is made for
                    that.
                  </p>
                  {onRoute && (
                    <div>
                      <Button onClick={onRoute}>Take this to Decide</Button>
                    </div>
                  )}
                </div>
              </Notice>
            )}
          </Chat>
          <div class="row">
            <Button look={finished ? "primary" : undefined} onClick={close} disabled={task.busy}>
              Close and review
            </Button>
            {mode === "think" && (
              <Button look="quiet" onClick={() => setAsking(true)} disabled={task.busy}>
                Start afresh
              </Button>
            )}
          </div>
          {asking && (
            <Confirm
              title="Start the conversation afresh?"
              keep="Keep talking"
              confirm="Start afresh"
              doing="Starting afresh"
              action={async () => {
                if (await start(true)) draft[1]("");
                setAsking(false);
              }}
              onClose={() => setAsking(false)}
            >
              <p>
                This conversation goes into your past conversations, and a new one begins.
                {draft[0].trim() && " What you have not sent yet is dropped."}
              </p>
            </Confirm>
          )}
        </>
      ) : (
        !state.proposals?.length && (
          <div>
            <Button look="primary" onClick={() => start(false)} disabled={task.busy}>
              {mode === "think" ? "Reflect on my graph" : "Reflect on my role"}
            </Button>
          </div>
        )
      )}
    </div>
  );
}
