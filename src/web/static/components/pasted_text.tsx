import { useId, useRef, useState } from "preact/hooks";

import { Button } from "./controls";

/** "3.8 MB", "12 KB": how much a sealed text holds. */
function sizeOf(text: string) {
  const kilobytes = text.length / 1024;
  if (kilobytes < 1024) return `${Math.max(1, Math.round(kilobytes))} KB`;
  return `${(kilobytes / 1024).toFixed(1)} MB`;
}

interface PastedTextProps {
  label: string;
  hint?: string;
  value: string;
  onChange: (text: string) => void;
}

/**
 * The box for a sealed text that a person pastes, such as a checkpoint, which may hold megabytes
 * on one unbroken line. A paste is taken in whole and not drawn, since laying out such a line, and
 * describing each of its wrapped lines to assistive technology, holds the tab for minutes; what is
 * typed is shown as usual.
 */
export function PastedText({ label, hint, value, onChange }: PastedTextProps) {
  const id = useId();
  const box = useRef<HTMLTextAreaElement>(null);
  const [pasted, setPasted] = useState(false);
  function take(event: ClipboardEvent) {
    const text = event.clipboardData?.getData("text/plain");
    if (!text) return;
    event.preventDefault();
    setPasted(true);
    onChange(text);
  }
  function again() {
    setPasted(false);
    onChange("");
    setTimeout(() => box.current?.focus());
  }
  const hinted = hint && (
    <p id={`${id}-hint`} class="muted small">
      {hint}
    </p>
  );
  if (pasted && value) {
    return (
      <div class="field stack tight" role="group" aria-labelledby={id}>
        <label id={id}>{label}</label>
        <p class="row" role="status">
          <span>
            Pasted whole: {sizeOf(value)}, beginning “{value.slice(0, 12)}…”.
          </span>
          <Button look="quiet" onClick={again}>
            Paste another
          </Button>
        </p>
        {hinted}
      </div>
    );
  }
  return (
    <div class="field stack tight">
      <label for={id}>{label}</label>
      <textarea
        ref={box}
        id={id}
        rows={3}
        value={value}
        aria-describedby={hint && `${id}-hint`}
        spellcheck={false}
        onPaste={take}
        onInput={(event) => onChange(event.currentTarget.value)}
      />
      {hinted}
    </div>
  );
}
