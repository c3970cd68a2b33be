/** A short conversation in a card: what was said, and a box for the next answer. */
import "../dialogue/dialogue.css";

import { useEffect, useRef, useState } from "preact/hooks";

import { Button } from "../components/controls";
import { type Draft, MessageBox } from "../components/message_box";
import { RichText } from "../components/rich_text";
import { Progress, type Task } from "../components/task";

export interface Said {
  from: "You" | "Velmora";
  text: string;
}

interface ExchangeProps {
  said: Said[];
  task: Task;
  /** Names the answer box for a screen reader. */
  label: string;
  onSend: (text: string) => Promise<boolean>;
  /** Held by the page, when a button of its own must send what is still unsent. */
  draft?: Draft;
  /** Beside the send button. */
  children?: preact.ComponentChildren;
}

export function Exchange({ said, task, label, onSend, children, ...props }: ExchangeProps) {
  const own = useState("");
  const [draft, setDraft] = props.draft ?? own;
  const log = useRef<HTMLDivElement>(null);
  const box = useRef<HTMLTextAreaElement>(null);
  useEffect(
    () => log.current?.lastElementChild?.scrollIntoView({ block: "nearest" }),
    [said.length],
  );
  async function send(event: Event) {
    event.preventDefault();
    if (draft.trim() && (await onSend(draft.trim()))) setDraft("");
  }
  return (
    <div class="stack">
      <div
        ref={log}
        class="stack exchange"
        role="log"
        aria-label="Conversation so far"
        tabIndex={0}
      >
        {said.map(({ from, text }) => (
          <article class={`message ${from === "You" ? "own" : ""}`} aria-label={from}>
            {from === "You" ? text : <RichText text={text} />}
          </article>
        ))}
      </div>
      <Progress task={task} />
      <form class="row exchange-form" onSubmit={send}>
        <MessageBox
          box={box}
          label={label}
          placeholder=""
          value={draft}
          onChange={setDraft}
          onSend={(event) => void send(event)}
        />
        <Button look="primary" disabled={task.busy}>
          Send
        </Button>
        {children}
      </form>
    </div>
  );
}
