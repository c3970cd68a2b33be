import type { RefObject } from "preact";
import { useLayoutEffect } from "preact/hooks";

import { Button } from "./controls";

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

/** The box in which a message to a conversation is written. It grows with its text. */
export function MessageBox({ box, label, placeholder, value, readOnly, ...on }: MessageBoxProps) {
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
