import type { ComponentChildren } from "preact";
import { useId, useState } from "preact/hooks";

import { Notice } from "./surfaces";

interface ButtonProps {
  look?: "primary" | "danger" | "quiet";
  /** Without it, the button submits its form. */
  onClick?: () => void;
  disabled?: boolean;
  /** For a screen reader, when the text alone does not say what it acts on. */
  label?: string;
  children: ComponentChildren;
}

export function Button({ look, onClick, disabled, label, children }: ButtonProps) {
  return (
    <button
      type={onClick ? "button" : "submit"}
      class={`button ${look ?? ""}`}
      onClick={() => onClick?.()}
      disabled={disabled}
      aria-label={label}
    >
      {children}
    </button>
  );
}

/** The sentence that says what to do about the empty field that kept the form from being sent. */
function whatToFill(field: HTMLInputElement) {
  const label = field.labels?.[0]?.textContent ?? "every field";
  const button = field.form?.querySelector("button[type=submit]")?.textContent;
  return button ? `Fill in “${label}”, then press “${button}” again.` : `Fill in “${label}”.`;
}

/**
 * A form that the browser refuses to send for an empty required field says which one in words,
 * beside the tooltip that not everyone sees.
 */
export function Form(props: { onSubmit: () => void; children: ComponentChildren }) {
  const [missing, setMissing] = useState<string>();
  function submit(event: Event) {
    event.preventDefault();
    setMissing(undefined);
    props.onSubmit();
  }
  /** The first refused field of an attempt is the one that the browser shows. */
  function refused(event: Event) {
    const field = event.target as HTMLInputElement;
    setMissing((said) => said ?? whatToFill(field));
  }
  return (
    <form
      class="stack"
      onSubmit={submit}
      onInvalidCapture={refused}
      onInput={() => setMissing(undefined)}
    >
      {props.children}
      {missing && <Notice tone="caution">{missing}</Notice>}
    </form>
  );
}

interface FieldProps {
  label: string;
  hint?: string;
  value: string;
  onChange: (value: string) => void;
  required?: boolean;
}

/** The label and the hint around a control, and the attributes that tie them together. */
function useField({ label, hint, value, onChange, required }: FieldProps) {
  const id = useId();
  const attributes = {
    id,
    value,
    required,
    "aria-describedby": hint && `${id}-hint`,
    onInput: (event: Event) => onChange((event.currentTarget as HTMLInputElement).value),
  };
  const frame = (control: ComponentChildren) => (
    <div class="field stack tight">
      <label for={id}>{label}</label>
      {control}
      {hint && (
        <p id={`${id}-hint`} class="muted small">
          {hint}
        </p>
      )}
    </div>
  );
  return { attributes, frame };
}

export function TextField(props: FieldProps & { secret?: boolean }) {
  const { attributes, frame } = useField(props);
  return frame(
    props.secret ? (
      <input {...attributes} type="password" autocomplete="off" />
    ) : (
      <input {...attributes} type="text" />
    ),
  );
}

export function NumberField(props: FieldProps & { min?: number; max?: number }) {
  const { attributes, frame } = useField(props);
  return frame(<input {...attributes} type="number" step="any" min={props.min} max={props.max} />);
}

interface TextAreaProps extends FieldProps {
  rows?: number;
  /** On Enter, for a message; Shift+Enter breaks the line. */
  onEnter?: () => void;
}

export function TextArea(props: TextAreaProps) {
  const { attributes, frame } = useField(props);
  const { onEnter } = props;
  const enter = (key: KeyboardEvent) => {
    if (key.key !== "Enter" || key.shiftKey || key.isComposing) return;
    key.preventDefault();
    onEnter?.();
  };
  return frame(<textarea {...attributes} rows={props.rows ?? 3} onKeyDown={onEnter && enter} />);
}

export function Select(props: FieldProps & { options: { id: string; name: string }[] }) {
  const { attributes, frame } = useField(props);
  return frame(
    <select {...attributes}>
      {props.options.map(({ id, name }) => (
        <option value={id}>{name}</option>
      ))}
    </select>,
  );
}

interface CheckboxProps {
  label: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
}

export function Checkbox({ label, checked, onChange }: CheckboxProps) {
  return (
    <label class="checkbox">
      <input type="checkbox" checked={checked} onChange={() => onChange(!checked)} />
      {label}
    </label>
  );
}
