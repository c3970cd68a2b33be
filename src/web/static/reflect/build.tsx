import { useState } from "preact/hooks";

import * as reflect from "../api/reflect";
import type { Session } from "../api/session";
import { Button } from "../components/controls";
import { Card } from "../components/surfaces";
import { Progress, useTask } from "../components/task";
import { offerOptions } from "../decide/options";
import { offerDraft } from "../dialogue/conversation";
import { Archive } from "./archive";
import { Checkin } from "./checkin";
import { CLOSED, type ReflectState, Reflect, opened } from "./conversation";

/** Carries the conversation over into Test as a maxim, or into Decide as two options. */
function useHandOn(session: Session) {
  const task = useTask();
  const toTest = () =>
    task.run("Finding the maxim", async () => {
      const { maxim } = await reflect.extractIntent(session, "test");
      if (!maxim) return "No maxim stands out in this conversation yet.";
      offerDraft(session, `/test virtue ${maxim}`);
      location.hash = "#test";
    });
  const toDecide = () =>
    task.run("Finding the options", async () => {
      const { optionA, optionB } = await reflect.extractIntent(session, "decide");
      if (!optionA && !optionB) return "No two options stand out in this conversation yet.";
      offerOptions([optionA, optionB]);
      location.hash = "#decide";
    });
  return { task, toTest, toDecide };
}

/** Reflect over the person's own graph, its archive, and the monthly check-in. */
export function Build({ session }: { session: Session }) {
  const [state, setState] = useState(CLOSED);
  const [archived, setArchived] = useState(0);
  const handOn = useHandOn(session);
  const change = (next: ReflectState) => {
    if (state.open && !next.open) setArchived(archived + 1);
    setState(next);
  };
  return (
    <div class="stack loose">
      <header class="stack tight">
        <h1>Build</h1>
        <p class="lead">
          Think aloud with the philosopher. When you close the conversation, it proposes Branches
          that your graph does not hold yet.
        </p>
      </header>
      <Checkin session={session} />
      <Card title="Reflect">
        <Reflect
          session={session}
          mode="think"
          state={state}
          onChange={change}
          onRoute={() => void handOn.toDecide()}
        />
        {state.open && state.messages.length > 1 && (
          <div class="row">
            <Button onClick={handOn.toTest} disabled={handOn.task.busy}>
              Test a maxim from this
            </Button>
            <Button onClick={handOn.toDecide} disabled={handOn.task.busy}>
              Weigh the options in Decide
            </Button>
          </div>
        )}
        <Progress task={handOn.task} />
      </Card>
      <Card title="Past conversations">
        <Archive
          session={session}
          version={archived}
          onContinue={(turn) => setState(opened(turn))}
        />
      </Card>
    </div>
  );
}
