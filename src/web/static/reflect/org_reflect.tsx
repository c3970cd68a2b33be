import { useState } from "preact/hooks";

import type { Session } from "../api/session";
import { Card } from "../components/surfaces";
import { CLOSED, type ReflectState, Reflect } from "./conversation";

/** A participant's conversation about their role, which ends in Branches of their own. */
export function OrgReflect(props: { session: Session; onCommitted: () => Promise<unknown> }) {
  const [state, setState] = useState(CLOSED);
  const change = (next: ReflectState) => {
    if (state.proposals && !next.proposals && next.outcome) void props.onCommitted();
    setState(next);
  };
  return (
    <Card
      title="Reflect on your role"
      about="Talk through what your role asks of you. Closing the conversation proposes commitments for your section of the graph."
    >
      <Reflect session={props.session} mode="org-think" state={state} onChange={change} />
    </Card>
  );
}
