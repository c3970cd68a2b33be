import type { RefObject } from "preact";
import { useEffect, useLayoutEffect, useState } from "preact/hooks";

import { Button } from "./controls";

/** The message being written, for a page that must not close the conversation without it. */
export type Draft = [text: string, change: (text: string) => void];

/** Asks before the page is left while a message is still unsent. */
export function useUnsentGuard(unsent: boolean) {
  useEffect(() => {
    if (!unsent) return;
    const ask = (event: BeforeUnloadEvent) => event.preventDefault();
    addEventListener("beforeunload", ask);
    return () => removeEventListener("beforeunload", ask);
  }, [unsent]);
}

/**
 * Asks before the page is left while `words` hold anything besides what was last sent, which
 * starts as `sentAlready`. Gives what marks the words, as they were when they went, sent.
 */
export function useUnsentWords(words: string, sentAlready = "") {
  const [sent, setSent] = useState(sentAlready);
  useUnsentGuard(words.trim() !== "" && words !== sent);
  return setSent;
}

/**
 * What the button that closes a conversation does: what is still in the box is sent first, and
 * `finish` is given its answer, by which it may tell that the conversation ended there. A message
 * that could not be sent stays in the box, and nothing is finished.
 */
export async function sendUnsentFirst<Answer>(
  [unsent, change]: Draft,
  send: (text: string) => Promise<Answer | undefined>,
  finish: (answer?: Answer) => Promise<unknown>,
) {
  let answer: Answer | undefined;
  if (unsent.trim() && !(answer = await send(unsent.trim()))) return;
  change("");
  await finish(answer);
}

interface MessageBoxProps {
  box: RefObject<HTMLTextAreaElement | null>;
  label: string;
  placeholder: string;
  value: string;
  readOnly?: boolean;
  onChange: (text: string) => void;
  /** On Enter; Shift+Enter breaks the line. */
  onSend: (event: Event) => void;
}

/**
 * The box in which a message to a conversation is written. It grows with its text, and the page
 * asks before it is left while the box holds words.
 */
export function MessageBox({ box, label, placeholder, value, readOnly, ...on }: MessageBoxProps) {
  useUnsentGuard(!readOnly && value.trim() !== "");
  useLayoutEffect(() => {
    const { style } = box.current!;
    style.height = "auto";
    style.height = `${box.current!.scrollHeight}px`;
  }, [value]);
  return (
    <textarea
      ref={box}
      rows={1}
      aria-label={label}
      placeholder={placeholder}
      value={value}
      readOnly={readOnly}
      onInput={(event) => on.onChange(event.currentTarget.value)}
      onKeyDown={(key) =>
        key.key === "Enter" && !key.shiftKey && !key.isComposing && on.onSend(key)
      }
    />
  );
}

/** The box and its Send button, which sends on submit as on Enter; Send waits while `busy`. */
export function MessageForm({ busy, ...box }: MessageBoxProps & { busy: boolean }) {
  return (
    <form onSubmit={box.onSend}>
      <MessageBox {...box} />
      <Button look="primary" disabled={busy}>
        Send
      </Button>
    </form>
  );
}
