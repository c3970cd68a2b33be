import { useEffect, useState } from "preact/hooks";

import * as reflect from "../api/reflect";
import type { Session } from "../api/session";
import { Button } from "../components/controls";
import { Notice } from "../components/surfaces";
import { Load, Progress, useTask } from "../components/task";

function Picker({ session, leaves }: { session: Session; leaves: reflect.ActiveLeaf[] }) {
  const task = useTask();
  const [confirmed, setConfirmed] = useState<string[]>([]);
  if (!leaves.length) return <p class="muted">You have no active Leaves.</p>;
  const confirm = (leaf: reflect.ActiveLeaf) =>
    task.run("Saving", async () => {
      await reflect.confirmDormant(session, leaf.id);
      setConfirmed([...confirmed, leaf.id]);
      return `“${leaf.name}” stays, resting for now.`;
    });
  return (
    <div class="stack">
      <p class="small">Confirm each Leaf that is still relevant, just not active right now.</p>
      <Progress task={task} />
      <table>
        <tbody>
          {leaves.map((leaf) => (
            <tr>
              <td>
                <strong>{leaf.name}</strong>
                <p class="muted small">{leaf.desc}</p>
              </td>
              <td>
                <Button
                  onClick={() => void confirm(leaf)}
                  disabled={task.busy || confirmed.includes(leaf.id)}
                >
                  Confirm dormant
                </Button>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      <p class="small">
        To mark a Leaf done or let it go, open it in <a href="/nodes">My Graph</a>.
      </p>
    </div>
  );
}

const QUESTIONS: Record<reflect.CheckinOffer["type"], string> = {
  completed: "It has been a month. Have you finished any of your active Leaves?",
  abandonment_consent:
    "Every third month, may Velmora also ask whether you have let any Leaf go? You can change this in Settings.",
  abandonment: "Have you let go of any of your active Leaves?",
};

/** The monthly question, asked once when the Build tab opens. */
export function Checkin({ session }: { session: Session }) {
  const task = useTask();
  const [offer, setOffer] = useState<reflect.CheckinOffer | null>(null);
  const [reviewing, setReviewing] = useState(false);
  useEffect(() => {
    void task.run("", async () => setOffer(await reflect.checkinOffer(session)));
  }, []);
  if (!offer) return task.error ? <Progress task={task} /> : null;
  const act = (action: () => Promise<unknown>) =>
    task.run("Saving", async () => {
      await action();
      setOffer(null);
    });
  const asksConsent = offer.type === "abandonment_consent";
  return (
    <Notice tone="caution">
      <div class="stack">
        <p>{QUESTIONS[offer.type]}</p>
        <Progress task={task} />
        {asksConsent ? (
          <div class="row">
            <Button onClick={() => void act(() => reflect.answerConsent(session, true))}>
              Yes, ask me
            </Button>
            <Button onClick={() => void act(() => reflect.answerConsent(session, false))}>
              No
            </Button>
          </div>
        ) : (
          <div class="row">
            <Button onClick={() => setReviewing(true)}>Review my Leaves</Button>
            <Button look="quiet" onClick={() => setOffer(null)}>
              Not now
            </Button>
            <Button
              look="quiet"
              onClick={() =>
                void act(() =>
                  offer.type === "abandonment"
                    ? reflect.answerConsent(session, false)
                    : reflect.setCheckinOptOut(session, true),
                )
              }
            >
              {offer.type === "abandonment" ? "Stop asking about this" : "Don’t ask again"}
            </Button>
          </div>
        )}
        {offer.type === "abandonment" && (
          <p class="muted small">
            Velmora would then stop asking about this specifically; the monthly question goes on.
          </p>
        )}
        {reviewing && (
          <Load doing="Reading your Leaves" load={() => reflect.activeLeaves(session)}>
            {(leaves) => <Picker session={session} leaves={leaves} />}
          </Load>
        )}
      </div>
    </Notice>
  );
}
