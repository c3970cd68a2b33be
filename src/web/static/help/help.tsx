import "../dialogue/dialogue.css";

import { useEffect, useRef, useState } from "preact/hooks";

import {
  type ChatMessage,
  type ChatReply,
  chatTurn,
  closeChat,
  deleteLiveChat,
  resumeChat,
} from "../api/help";
import { type Session, browserMemory } from "../api/session";
import { Button } from "../components/controls";
import { MessageForm } from "../components/message_box";
import { RichText } from "../components/rich_text";
import { Notice } from "../components/surfaces";
import { Progress, useTask } from "../components/task";
import { splitAtFootnote } from "../dialogue/answer";
import { VerdictCard } from "../dialogue/verdict";
import { PastConversations } from "./archive";

/** A message, and for the assistant's the whole reply that it came with. */
type Said = ChatMessage & { reply?: ChatReply };

/** What an action added to the end of a reply: its result, or why it was not done. */
const ACTION_LINE =
  /\n\n((?:Leaf added|Branch added|\[[A-Z ]+\]): [^\n]*|"[^\n]*" looks like it [^\n]*)$/;

function splitActionLine(response: string) {
  const found = ACTION_LINE.exec(response);
  if (!found) return { text: response, line: "" };
  return { text: response.slice(0, found.index), line: found[1] };
}

function Reply({ session, reply }: { session: Session; reply: ChatReply }) {
  const { text, line } = splitActionLine(reply.response);
  const { body, footnote, closing } = splitAtFootnote(text);
  const tested = reply.verdict != null && { ...reply, verdict: reply.verdict };
  return (
    <>
      {tested && <VerdictCard verdict={tested} track={session.track} />}
      <RichText text={body} />
      {footnote && <p class="muted small">{footnote}</p>}
      {closing && <RichText text={closing} />}
      {line && <Notice tone={reply.action_taken ? "good" : "caution"}>{line}</Notice>}
    </>
  );
}

function Message({ session, said }: { session: Session; said: Said }) {
  if (said.role === "user") {
    return (
      <article class="message stack own" aria-label="You">
        {said.content}
      </article>
    );
  }
  return (
    <article class="message stack" aria-label="Merovan">
      {said.reply ? (
        <Reply session={session} reply={said.reply} />
      ) : (
        <RichText text={said.content} />
      )}
    </article>
  );
}

/** The graph's live thread. The browser keeps what came with each reply, and outlasts a reload. */
function useThread(session: Session) {
  const key = `velmora.help.${session.track}.${session.identity.contributor_tag}`;
  const [thread, setThread] = useState<Said[] | null>(() => browserMemory.read<Said[]>(key));
  const task = useTask();

  function keep(said: Said[]) {
    browserMemory.write(key, said);
    setThread(said);
  }

  /** Sends the whole thread with the message; an empty one asks for the opening line. */
  async function say(input: string, before: Said[] = thread ?? []) {
    const history = before.map(({ role, content }) => ({ role, content }));
    const shown = input.trim() ? [...before, { role: "user" as const, content: input }] : before;
    setThread(shown);
    const done = await task.run("Merovan is thinking", async () => {
      const reply = await chatTurn(session, input, history);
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

  return {
    thread: thread ?? [],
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
  const { thread, opened, task, say, open, startAnew, forget, reopened } = useThread(session);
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
          {thread.map((said) => (
            <Message session={session} said={said} />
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
