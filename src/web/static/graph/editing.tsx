/** What the editors of Leaves and Branches share. */
import { type ComponentChildren, createContext } from "preact";
import { useContext } from "preact/hooks";

import type { GraphApi, Tree, Wording } from "../api/graph";
import { Button, TextArea, TextField } from "../components/controls";
import { Dialog } from "../components/surfaces";
import { Progress, useTask } from "../components/task";

/** The dialog that is open. */
export type Subject =
  | { kind: "leaf" | "branch"; id: string }
  | { kind: "new leaf"; under?: string }
  | { kind: "new branch" };

interface Graph {
  api: GraphApi;
  tree: Tree;
  reload: () => Promise<unknown>;
  open: (subject?: Subject) => void;
}

export const GraphContext = createContext<Graph>(null!);
export const useGraph = () => useContext(GraphContext);

/** A task whose `change` reads the graph again afterwards, since even a failure may have written. */
export function useChange() {
  const { reload } = useGraph();
  const task = useTask();
  const change = (doing: string, action: () => Promise<unknown>, done?: string) =>
    task.run(doing, () =>
      action()
        .finally(reload)
        .then(() => done),
    );
  return { task, change };
}

interface WordingProps {
  wording: Wording;
  onChange: (wording: Wording) => void;
  hint?: string;
}

export function WordingFields({ wording, onChange, hint }: WordingProps) {
  return (
    <>
      <TextField
        label="Name"
        required
        value={wording.name}
        onChange={(name) => onChange({ ...wording, name })}
      />
      <TextArea
        label="Description"
        rows={2}
        hint={hint}
        value={wording.description}
        onChange={(description) => onChange({ ...wording, description })}
      />
    </>
  );
}

export function Part(props: { title: string; children: ComponentChildren }) {
  return (
    <section class="part stack">
      <h3 class="eyebrow">{props.title}</h3>
      {props.children}
    </section>
  );
}

interface ConfirmProps {
  title: string;
  verb: string;
  doing: string;
  danger?: boolean;
  action: () => Promise<unknown>;
  onClose: () => void;
  children: ComponentChildren;
}

/** Asks first. When the action has succeeded, the editor beneath it closes too. */
export function Confirm({ title, verb, doing, danger, action, onClose, children }: ConfirmProps) {
  const { open } = useGraph();
  const { task, change } = useChange();
  return (
    <Dialog title={title} onClose={onClose}>
      {children}
      <Progress task={task} />
      <div class="row">
        <Button onClick={onClose}>Keep it</Button>
        <Button
          look={danger ? "danger" : "primary"}
          disabled={task.busy}
          onClick={() => change(doing, () => action().then(() => open()))}
        >
          {verb}
        </Button>
      </div>
    </Dialog>
  );
}
