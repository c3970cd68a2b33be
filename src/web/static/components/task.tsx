/** Waiting and failing, done one way on every page. */
import type { ComponentChildren } from "preact";
import { useEffect, useRef, useState } from "preact/hooks";

import { Button } from "./controls";
import { Notice } from "./surfaces";

export interface Task {
  /** What is being waited for, while it is. */
  doing?: string;
  error?: string;
  /** What the last action said of its success. */
  done?: string;
  busy: boolean;
  /** Runs one action at a time, and says whether it succeeded. A text that it returns is `done`. */
  run(doing: string, action: () => Promise<string | void>): Promise<boolean>;
}

export function useTask(): Task {
  const [state, setState] = useState<Pick<Task, "doing" | "error" | "done">>({});
  const running = useRef(false);
  async function run(doing: string, action: () => Promise<string | void>) {
    if (running.current) return false;
    running.current = true;
    setState({ doing });
    try {
      setState({ done: (await action()) || undefined });
      return true;
    } catch (error) {
      setState({ error: error instanceof Error ? error.message : String(error) });
      return false;
    } finally {
      running.current = false;
    }
  }
  return { ...state, busy: state.doing !== undefined, run };
}

export function Waiting({ doing }: { doing: string }) {
  const [seconds, setSeconds] = useState(0);
  useEffect(() => {
    const start = Date.now();
    const timer = setInterval(() => setSeconds(Math.round((Date.now() - start) / 1000)), 1000);
    return () => clearInterval(timer);
  }, []);
  return (
    <p class="waiting" role="status">
      {doing}…{/* A screen reader would announce every tick. */}
      {seconds > 0 && <span aria-hidden="true">{seconds} s</span>}
    </p>
  );
}

/** The task's wait, failure or success; nothing while it is idle. */
export function Progress({ task }: { task: Task }) {
  if (task.doing) return <Waiting key={task.doing} doing={task.doing} />;
  if (task.error) return <Notice tone="bad">{task.error}</Notice>;
  return task.done ? <Notice tone="good">{task.done}</Notice> : null;
}

interface LoadProps<Value> {
  doing: string;
  load: () => Promise<Value>;
  /** The old value stays on show during a `reload`. */
  children: (value: Value, reload: () => Promise<boolean>) => ComponentChildren;
}

/** Loads something once, and offers another try if that fails. */
export function Load<Value>({ doing, load, children }: LoadProps<Value>) {
  const task = useTask();
  const [loaded, setLoaded] = useState<{ value: Value }>();
  const reload = () => task.run(doing, async () => setLoaded({ value: await load() }));
  useEffect(() => void reload(), []);
  return (
    <>
      {(!loaded || task.error) && (
        <div class="stack">
          <Progress task={task} />
          {task.error && (
            <div>
              <Button onClick={reload}>Try again</Button>
            </div>
          )}
        </div>
      )}
      {loaded && children(loaded.value, reload)}
    </>
  );
}
