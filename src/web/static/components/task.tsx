/** Waiting and failing, done one way on every page. */
import type { ComponentChildren } from "preact";
import { useEffect, useRef, useState } from "preact/hooks";

import { ApiError, ShownElsewhere, onModelFailure } from "../api/client";
import { Button } from "./controls";
import { Notice } from "./surfaces";

export interface Task {
  /** What is being waited for, while it is. */
  doing?: string;
  error?: string;
  /** What the last action said of its success. */
  done?: string;
  /** Why a call to the language model failed during the last action, whatever its outcome. */
  modelFailure?: string;
  /** The button that runs the last action again, where that is not sending a message. */
  again?: string;
  busy: boolean;
  /**
   * Runs one action at a time, and says whether it succeeded. A text that it returns is `done`. An
   * action whose error says itself why the model failed passes `explainsModelFailure`; one whose
   * answer may say it passes a function, asked once the answer has come. An action that a button
   * starts names it as `again`.
   */
  run(doing: string, action: () => Promise<string | void>, options?: RunOptions): Promise<boolean>;
  /** Forgets the last action's outcome, as when what it was about has changed. */
  clear(): void;
}

interface RunOptions {
  explainsModelFailure?: boolean | (() => boolean);
  again?: string;
}

export function useTask(): Task {
  type Outcome = Pick<Task, "doing" | "error" | "done" | "modelFailure" | "again">;
  const [state, setState] = useState<Outcome>({});
  const running = useRef(false);
  async function run(
    doing: string,
    action: () => Promise<string | void>,
    { explainsModelFailure = false, again }: RunOptions = {},
  ) {
    if (running.current) return false;
    running.current = true;
    setState({ doing, again });
    let modelFailure: string | undefined;
    const stopListening = onModelFailure(
      (line) => void (explainsModelFailure === true || (modelFailure = line)),
    );
    try {
      const done = (await action()) || undefined;
      const explained = typeof explainsModelFailure === "function" && explainsModelFailure();
      setState({ done, again, modelFailure: explained ? undefined : modelFailure });
      return true;
    } catch (error) {
      // A failure that the model's notice, or the page, names already is not said twice.
      const named =
        error instanceof ShownElsewhere ||
        (error instanceof ApiError && modelFailure && error.detail === modelFailure);
      const message = error instanceof Error ? error.message : String(error);
      setState({ error: named ? undefined : message, again, modelFailure });
      return false;
    } finally {
      stopListening();
      running.current = false;
    }
  }
  const clear = () => void (running.current || setState({}));
  return { ...state, busy: state.doing !== undefined, run, clear };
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

/**
 * Shown beside whatever the service answered while the language model failed, or with what that
 * answer means as its children. `again` is the button that tries once more, where that is not
 * sending a message. A model that `answered`, with what could not be read, was reached: its key,
 * credit and connection are not in question.
 */
export function ModelFailure(props: {
  line: string;
  again?: string;
  answered?: boolean;
  children?: ComponentChildren;
}) {
  const { line, again, answered, children } = props;
  const retry = again ? `Then press “${again}”.` : "Then send again.";
  return (
    <Notice tone="bad">
      <div class="stack tight">
        <p>
          <strong>
            {answered
              ? "The language model answered, but its reply could not be read."
              : "The language model did not answer."}
          </strong>{" "}
          {line}
        </p>
        {children}
        <p>
          {answered
            ? `A model now and then answers in another form than the one asked for, and asking once more usually does it. ${retry}`
            : `Check that the provider key is complete, that its account has credit, and that this computer is online. ${retry}`}
        </p>
      </div>
    </Notice>
  );
}

function Outcome({ task }: { task: Task }) {
  if (task.error) return <Notice tone="bad">{task.error}</Notice>;
  return task.done ? <Notice tone="good">{task.done}</Notice> : null;
}

/**
 * The task's wait, or its failure or success; nothing while it is idle. `again` names the button
 * that tries once more after the model failed, where that is not sending a message and the action
 * did not name it.
 */
export function Progress({ task, again }: { task: Task; again?: string }) {
  if (task.doing) return <Waiting key={task.doing} doing={task.doing} />;
  return (
    <>
      {task.modelFailure && <ModelFailure line={task.modelFailure} again={task.again ?? again} />}
      <Outcome task={task} />
    </>
  );
}

interface LoadProps<Value> {
  doing: string;
  load: () => Promise<Value>;
  /** Whenever it changes, the value is read again, as by `reload`. */
  again?: unknown;
  /** The old value stays on show during a `reload`. */
  children: (value: Value, reload: () => Promise<boolean>) => ComponentChildren;
}

/** Loads something once, and offers another try if that fails. */
export function Load<Value>({ doing, load, again, children }: LoadProps<Value>) {
  const task = useTask();
  const [loaded, setLoaded] = useState<{ value: Value }>();
  const reload = () => task.run(doing, async () => setLoaded({ value: await load() }));
  useEffect(() => void reload(), [again]);
  return (
    <>
      {(!loaded || task.error || task.modelFailure) && (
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

/**
 * How often the person has come back to the page from another tab or window, where what a page
 * lists may have changed.
 */
export function useReturns() {
  const [returns, setReturns] = useState(0);
  useEffect(() => {
    const back = () => document.visibilityState === "visible" && setReturns((count) => count + 1);
    window.addEventListener("focus", back);
    document.addEventListener("visibilitychange", back);
    return () => {
      window.removeEventListener("focus", back);
      document.removeEventListener("visibilitychange", back);
    };
  }, []);
  return returns;
}
