import type { ComponentChildren } from "preact";
import { useId, useLayoutEffect, useRef } from "preact/hooks";

export type Tone = "neutral" | "good" | "caution" | "warn" | "bad";

interface Toned {
  tone?: Tone;
  children: ComponentChildren;
}

export function Badge({ tone = "neutral", children }: Toned) {
  return (
    <span class="badge" data-tone={tone}>
      {children}
    </span>
  );
}

/** A bad one is read out at once. */
export function Notice({ tone = "neutral", children }: Toned) {
  return (
    <div class="notice" data-tone={tone} role={tone === "bad" ? "alert" : "status"}>
      {children}
    </div>
  );
}

export function Card(props: { title: string; about?: string; children: ComponentChildren }) {
  const id = useId();
  return (
    <section class="card stack" aria-labelledby={id}>
      <header class="stack tight">
        <h2 id={id}>{props.title}</h2>
        {props.about && <p class="muted">{props.about}</p>}
      </header>
      {props.children}
    </section>
  );
}

/** Modal for as long as it is rendered. Escape asks `onClose` to stop rendering it. */
export function Dialog(props: { title: string; onClose: () => void; children: ComponentChildren }) {
  const id = useId();
  const dialog = useRef<HTMLDialogElement>(null);
  useLayoutEffect(() => {
    const element = dialog.current!;
    const opener = document.activeElement as HTMLElement | null;
    element.showModal();
    return () => queueMicrotask(() => opener?.focus());
  }, []);
  return (
    <dialog ref={dialog} class="card" aria-labelledby={id} onClose={props.onClose}>
      <div class="stack">
        <h2 id={id}>{props.title}</h2>
        {props.children}
      </div>
    </dialog>
  );
}
