/** A short conversation beside a task: what was said, and a box for the next message. */
import type { ComponentChildren } from "preact";
import { useState } from "preact/hooks";

import { Button, Form, TextArea } from "./controls";
import { type Draft, useUnsentGuard } from "./message_box";
import { RichText } from "./rich_text";
import { Progress, type Task } from "./task";

export interface Said {
  from: "You" | "Velmora";
  text: string;
}

interface ChatProps {
  /** Names the log and the box for a screen reader. */
  label: string;
  said: Said[];
  task: Task;
  /** Resolves once the message has been answered; a failure keeps it in the box. */
  onSend: (text: string) => Promise<boolean>;
  /** Held by the page, when it needs to know what is still unsent. */
  draft?: Draft;
  children?: ComponentChildren;
}

export function Chat({ label, said, task, onSend, children, ...props }: ChatProps) {
  const own = useState("");
  const [draft, setDraft] = props.draft ?? own;
  useUnsentGuard(draft.trim() !== "");
  async function send() {
    const text = draft.trim();
    if (text && !task.busy && (await onSend(text))) setDraft("");
  }
  return (
    <div class="chat stack">
      <div class="stack" role="log" aria-label={label}>
        {said.map(({ from, text }) => (
          <article class={`chat-line stack tight ${from === "You" ? "own" : ""}`} aria-label={from}>
            <span class="eyebrow">{from}</span>
            <RichText text={text} />
          </article>
        ))}
      </div>
      {children}
      <Progress task={task} />
      <Form onSubmit={send}>
        <TextArea
          label={`Your message (${label})`}
          hint="Enter sends it; Shift+Enter starts a new line."
          value={draft}
          onChange={setDraft}
          onEnter={() => void send()}
          rows={2}
        />
        <div>
          <Button look="primary" disabled={task.busy || !draft.trim()}>
            Send
          </Button>
        </div>
      </Form>
    </div>
  );
}
