import "../dialogue/dialogue.css";

import { useEffect, useRef, useState } from "preact/hooks";

import { ApiError } from "../api/client";
import {
  type ChatMessage,
  type ChatReply,
  chatTurn,
  closeChat,
  deleteLiveChat,
  resumeChat,
} from "../api/help";
import { GraphApi } from "../api/graph";
import { type Session, browserMemory } from "../api/session";
import { Button } from "../components/controls";
import { MessageForm } from "../components/message_box";
import { RichText } from "../components/rich_text";
import { Notice, type Tone } from "../components/surfaces";
import { Progress, useTask } from "../components/task";
import { splitAtFootnote } from "../dialogue/answer";
import { VerdictCard } from "../dialogue/verdict";
import { PastConversations } from "./archive";

type Proposal = NonNullable<ChatReply["proposal"]>;

/**
 * A message, and for the assistant's the whole reply that it came with, and what became of a
 * change that it proposed once the person pressed its button.
 */
type Said = ChatMessage & { reply?: ChatReply; carried_out?: string };

/** What an action added to the end of a reply: its result, or why it was not done. */
const ACTION_LINE =
  /\n\n((?:Leaf added|Branch added|\[[A-Z ]+\]): [^\n]*|"[^\n]*" looks like it [^\n]*)$/;

/** The console's tag in front of a sentence, as in "[ADD LEAF]: ", which the person is not shown. */
const TAG = /^\[[A-Z ]+\]: /;

function withoutTag(line: string) {
  const sentence = line.replace(TAG, "");
  return sentence.charAt(0).toUpperCase() + sentence.slice(1);
}

/** What the service puts in place of a claim that the graph was changed, when nothing changed it. */
const CORRECTION =
  "Actually, that didn't get saved — nothing was written to your graph yet. Want me to go ahead and add it now?";

/** The correction apart from the text around it, which stays as the model wrote it. */
function splitCorrection(text: string) {
  const at = text.indexOf(CORRECTION);
  if (at < 0) return { text, corrected: false };
  const before = text.slice(0, at).replace(/[ \t]+$/, "");
  const after = text.slice(at + CORRECTION.length).replace(/^[ \t]+/, "");
  const between = before && after && !before.endsWith("\n") && !after.startsWith("\n") ? " " : "";
  return { text: (before + between + after).trim(), corrected: true };
}

/** The actions whose success adds a line of its own to the reply. */
const ADDING = ["add_leaf", "add_branch"];

/**
 * The action's line apart from the text. Whether it was done is the answer's to say, never the
 * line's, whose words may come from the model: a message of the kept thread, which has only its
 * text, says neither.
 */
function splitActionLine(response: string, reply: ChatReply | undefined) {
  const proposal = reply?.proposal;
  if (proposal && response.endsWith(`\n\n${proposal.summary}`)) {
    return { text: response.slice(0, -proposal.summary.length - 2), line: "", tone: undefined };
  }
  const done = reply?.action_taken;
  const found = done && !ADDING.includes(done) ? null : ACTION_LINE.exec(response);
  if (!found) {
    return {
      text: TAG.test(response) ? withoutTag(response) : response,
      line: "",
      tone: undefined,
    };
  }
  const tone: Tone = !reply ? "neutral" : done ? "good" : "caution";
  return { text: response.slice(0, found.index), line: withoutTag(found[1] ?? ""), tone };
}

/** The words of the button that each proposal names, and what is said once it has been pressed. */
const CARRYING_OUT = {
  complete: {
    button: "Mark as completed",
    done: (leaf: string) => `Marked "${leaf}" as completed.`,
  },
  release: {
    button: "Mark as released",
    done: (leaf: string) => `Marked "${leaf}" as no longer pursued.`,
  },
  delete: { button: "Delete for good", done: (leaf: string) => `Deleted "${leaf}".` },
};

/** Nothing but this button makes the change that the reply proposed. */
function ProposedChange(props: {
  session: Session;
  proposal: Proposal;
  onDone: (said: string) => void;
}) {
  const { session, proposal } = props;
  const task = useTask();
  const way = CARRYING_OUT[proposal.action ?? "delete"];
  async function carryOut() {
    const graph = new GraphApi(session);
    const done = await task.run(way.button, async () => {
      if (proposal.action) await graph.retire(proposal.node_id, proposal.action);
      else await graph.deleteLeaf(proposal.node_id);
    });
    if (done) props.onDone(way.done(proposal.leaf_name));
  }
  return (
    <Notice tone="caution">
      <div class="stack">
        <p>{proposal.summary}</p>
        <div>
          <Button onClick={carryOut} disabled={task.busy}>
            {way.button}
          </Button>
        </div>
        <Progress task={task} />
      </div>
    </Notice>
  );
}

interface MessageProps {
  session: Session;
  said: Said;
  onCarriedOut: (said: string) => void;
}

/**
 * A failed action is said first, before the text that may claim it was done, a claim that nothing
 * bore out is corrected after the text, and a verdict follows the text that announces it. A
 * message of the kept thread has only its text.
 */
function Reply({ session, said, onCarriedOut }: MessageProps) {
  const { reply } = said;
  const answered = splitActionLine(reply?.response ?? said.content, reply);
  const { line, tone } = answered;
  const { text, corrected } = splitCorrection(answered.text);
  const { body, footnote, closing } = splitAtFootnote(text);
  const tested = reply?.verdict != null && { ...reply, verdict: reply.verdict };
  return (
    <>
      {line && tone === "caution" && <Notice tone="caution">{line}</Notice>}
      <RichText text={body} />
      {corrected && <Notice tone="caution">{CORRECTION}</Notice>}
      {tested && <VerdictCard verdict={tested} track={session.track} />}
      {footnote && <p class="muted small">{footnote}</p>}
      {closing && <RichText text={closing} />}
      {line && tone !== "caution" && <Notice tone={tone}>{line}</Notice>}
      {said.carried_out ? (
        <Notice tone="good">{said.carried_out}</Notice>
      ) : (
        reply?.proposal && (
          <ProposedChange session={session} proposal={reply.proposal} onDone={onCarriedOut} />
        )
      )}
    </>
  );
}

function Message(props: MessageProps) {
  if (props.said.role === "user") {
    return (
      <article class="message stack own" aria-label="You">
        {props.said.content}
      </article>
    );
  }
  return (
    <article class="message stack" aria-label="Merovan">
      <Reply {...props} />
    </article>
  );
}

/** The turn reads no more of the thread than its latest messages, however long the thread. */
const RECENT_MESSAGES = 6;

const TOO_LONG =
  "This message is too long for Merovan to read. Shorten it, or send it in parts: it is still in the box.";

/** A message too long to send is the one failure that the person can mend by themselves. */
const tooLong = (error: unknown) =>
  error instanceof ApiError && error.status === 413 ? new ApiError(413, TOO_LONG) : error;

/** The graph's live thread. The browser keeps what came with each reply, and outlasts a reload. */
function useThread(session: Session) {
  const key = `velmora.help.${session.track}.${session.identity.contributor_tag}`;
  const [thread, setThread] = useState<Said[] | null>(() => browserMemory.read<Said[]>(key));
  const task = useTask();

  function keep(said: Said[]) {
    browserMemory.write(key, said);
    setThread(said);
  }

  /** Sends the latest messages with the message; an empty one asks for the opening line. */
  async function say(input: string, before: Said[] = thread ?? []) {
    const history = before.slice(-RECENT_MESSAGES).map(({ role, content }) => ({ role, content }));
    const shown = input.trim() ? [...before, { role: "user" as const, content: input }] : before;
    setThread(shown);
    const done = await task.run("Merovan is thinking", async () => {
      const reply = await chatTurn(session, input, history).catch((error: unknown) => {
        throw tooLong(error);
      });
      keep([...shown, { role: "assistant", content: reply.response, reply }]);
    });
    if (!done) setThread(before);
    return done;
  }

  /** The thread as the graph keeps it, or else the opening line of a new one. */
  async function open() {
    let stored: Said[] = [];
    if (
      !(await task.run(
        "Opening the conversation",
        async () => void (stored = await resumeChat(session)),
      ))
    )
      return;
    if (stored.length) keep(stored);
    else await say("", []);
  }

  async function startAnew() {
    if (await task.run("Keeping this conversation", () => closeChat(session).then(() => {}))) {
      await say("", []);
    }
  }

  async function forget() {
    if (
      await task.run("Deleting this conversation", () => deleteLiveChat(session).then(() => {}))
    ) {
      await say("", []);
    }
  }

  /** Keeps what became of the change that the reply at `index` proposed, in the thread as it is by then. */
  function carriedOut(index: number, outcome: string) {
    setThread((now) => {
      const said = (now ?? []).map((message, at) =>
        at === index ? { ...message, carried_out: outcome } : message,
      );
      browserMemory.write(key, said);
      return said;
    });
  }

  return {
    thread: thread ?? [],
    carriedOut,
    opened: thread !== null,
    task,
    say,
    open,
    startAnew,
    forget,
    /** Puts a reopened conversation in place of this one. */
    reopened: (history: ChatMessage[]) => keep(history),
  };
}

/** The conversation with the help assistant. It opens once the tab is first shown. */
export function Help({ session, shown }: { session: Session; shown: boolean }) {
  const { thread, opened, task, say, open, startAnew, forget, reopened, carriedOut } =
    useThread(session);
  const [browsing, setBrowsing] = useState(false);
  const [draft, setDraft] = useState("");
  const box = useRef<HTMLTextAreaElement>(null);
  const log = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (shown && !opened && !task.busy) void open();
  }, [shown]);
  useEffect(() => log.current?.lastElementChild?.scrollIntoView(), [thread.length]);

  async function send(event: Event) {
    event.preventDefault();
    const input = draft;
    if (!input.trim() || task.busy) return;
    setDraft("");
    if (!(await say(input))) setDraft(input);
  }

  return (
    <div class="dialogue">
      <div class="stack loose">
        <header class="stack">
          <h1>Merovan</h1>
          <p class="lead">
            Ask how Velmora works, or talk over what is on your mind. Merovan can also test a maxim,
            add to your graph or compare options, but only when you ask it to.
          </p>
          <p class="muted small">Begin a message with “search:” to look something up on the web.</p>
        </header>
        <div ref={log} class="stack loose" role="log" aria-label="Conversation with Merovan">
          {thread.map((said, index) => (
            <Message
              session={session}
              said={said}
              onCarriedOut={(outcome) => carriedOut(index, outcome)}
            />
          ))}
        </div>
      </div>
      <div class="composer">
        <Progress task={task} />
        <MessageForm
          box={box}
          label="Your message to Merovan"
          placeholder="Ask Merovan…"
          value={draft}
          onChange={setDraft}
          onSend={send}
          busy={task.busy}
        />
        <div class="row spread">
          <Button look="quiet" onClick={() => setBrowsing(true)} disabled={task.busy}>
            Past conversations
          </Button>
          <div class="row">
            <Button look="quiet" onClick={forget} disabled={task.busy}>
              Delete this conversation
            </Button>
            <Button look="quiet" onClick={startAnew} disabled={task.busy}>
              New conversation
            </Button>
          </div>
        </div>
        {browsing && (
          <PastConversations
            session={session}
            onClose={() => setBrowsing(false)}
            onContinue={(history) => {
              setBrowsing(false);
              reopened(history);
            }}
          />
        )}
      </div>
    </div>
  );
}
