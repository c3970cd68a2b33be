import { useState } from "preact/hooks";

import { keepsNoChats, setKeepsNoChats } from "../api/help";
import type { Session } from "../api/session";
import { Checkbox } from "../components/controls";
import { Load, Progress, useTask } from "../components/task";

export const ABOUT_RECORDING =
  "Your conversations with Merovan are kept beside your graph. Switching this off deletes all of " +
  "them at once, and nothing is kept until you switch it on again.";

function Switch(props: { session: Session; keepsNone: boolean }) {
  const [keepsNone, setKeepsNone] = useState(props.keepsNone);
  const task = useTask();
  /** Shown at once, and put back if the service did not take it. */
  async function change(keep: boolean) {
    setKeepsNone(!keep);
    const done = await task.run(
      keep ? "Switching recording on" : "Deleting your conversations",
      async () => {
        await setKeepsNoChats(props.session, !keep);
        return keep ? "Conversations are kept from now on." : "Nothing is kept any longer.";
      },
    );
    if (!done) setKeepsNone(keep);
  }
  return (
    <>
      <Checkbox
        label="Keep my conversations with Merovan"
        checked={!keepsNone}
        onChange={(keep) => void change(keep)}
      />
      <Progress task={task} />
    </>
  );
}

/** The recording switch of the help assistant's conversations. */
export function Recording({ session }: { session: Session }) {
  return (
    <Load doing="Loading" load={() => keepsNoChats(session)}>
      {(keepsNone) => <Switch session={session} keepsNone={keepsNone} />}
    </Load>
  );
}
