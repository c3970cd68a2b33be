import type { ComponentChildren } from "preact";

import { Button } from "./controls";
import { Dialog } from "./surfaces";
import { Progress, useTask } from "./task";

interface ConfirmProps {
  title: string;
  /** What will happen, said plainly. */
  children: ComponentChildren;
  /** The label of the button that backs out, and of the one that acts. */
  keep: string;
  confirm: string;
  doing: string;
  action: () => Promise<unknown>;
  onClose: () => void;
}

/** Asks before something that cannot be undone, then does it, showing its wait or its failure. */
export function Confirm({ title, children, keep, confirm, doing, action, onClose }: ConfirmProps) {
  const task = useTask();
  return (
    <Dialog title={title} onClose={onClose}>
      {children}
      <Progress task={task} />
      <div class="row">
        <Button onClick={onClose}>{keep}</Button>
        <Button
          look="danger"
          onClick={() => void task.run(doing, async () => void (await action()))}
          disabled={task.busy}
        >
          {confirm}
        </Button>
      </div>
    </Dialog>
  );
}
