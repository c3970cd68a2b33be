/** The Explorer tab: the ways to seed a graph, and a word when it is still empty. */
import "./seeding.css";

import { useState } from "preact/hooks";

import { isVacuum } from "../api/seeding";
import type { Session } from "../api/session";
import { Button } from "../components/controls";
import { Notice } from "../components/surfaces";
import { Load } from "../components/task";
import { Explorer } from "./explorer";
import { LeafInterview } from "./leaves";
import { Seeder } from "./seeder";
import { Tutorial } from "./tutorial";

/** While it is not `shown`, the tab keeps what was said and typed; once shown again, it looks anew. */
export function ExploreTab({ session, shown = true }: { session: Session; shown?: boolean }) {
  const [asking, setAsking] = useState<string[]>();
  /** Counts the writes, so that the look at the graph is taken again after each. */
  const [writes, setWrites] = useState(0);
  const written = () => setWrites((count) => count + 1);
  return (
    <div class="stack loose">
      <header class="stack">
        <h1>Seed your graph</h1>
        <p class="lead">
          Your graph holds your Branches, the ends you pursue, and under them the Leaves, what you
          actually do. Build them from conversation here.
        </p>
      </header>
      <Load key={writes} doing="Looking at your graph" load={() => isVacuum(session)} again={shown}>
        {(vacuum) =>
          vacuum && (
            <Notice tone="caution">
              Your graph is still empty. Start the Explorer or the tutorial below
              {session.track === "organization" ? ", or have the seeder propose one" : ""}.
            </Notice>
          )
        }
      </Load>
      {session.track === "organization" && <Seeder session={session} onWritten={written} />}
      <Explorer session={session} onWritten={written} onLeaves={setAsking} />
      {asking ? (
        <LeafInterview session={session} branchIds={asking} onClose={() => setAsking(undefined)} />
      ) : (
        <div>
          <Button onClick={() => setAsking([])}>Add activities to Branches that have none</Button>
        </div>
      )}
      <Tutorial session={session} onWritten={written} />
    </div>
  );
}
