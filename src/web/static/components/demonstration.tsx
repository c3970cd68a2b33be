/** Where the tab stands with the demonstration on Robin Hood's graph, said on every page. */
import { useEffect, useState } from "preact/hooks";

import { IDENTITY_CHANGED, Session, isDemonstration, leftDemonstration } from "../api/session";
import { Button } from "./controls";
import { Notice } from "./surfaces";

/** Read once, as the page opens: a demonstration left on the page before, as by its own button. */
const leftBefore = leftDemonstration();

function standing(left = false) {
  return { inside: isDemonstration(Session.lastIdentity()), left: left || leftDemonstration() };
}

function leave() {
  Session.leaveDemonstration();
  location.reload();
}

/** The pages read the tab's identity as they open, so each follows a change as it is made. */
export function DemonstrationBanner() {
  const [{ inside, left }, setStanding] = useState(() => standing(leftBefore));
  useEffect(() => {
    function follow() {
      const now = standing();
      setStanding((before) => ({
        inside: now.inside,
        left: now.left || (before.left && !now.inside),
      }));
    }
    addEventListener(IDENTITY_CHANGED, follow);
    return () => removeEventListener(IDENTITY_CHANGED, follow);
  }, []);
  if (inside) {
    return (
      <Notice>
        <div class="row">
          <span>You are in the demonstration, on a copy of Robin Hood’s graph.</span>
          <Button look="quiet" onClick={leave}>
            Back to my own graph
          </Button>
        </div>
      </Notice>
    );
  }
  return left ? (
    <Notice>You have left the demonstration. What you see now is your own graph.</Notice>
  ) : null;
}
