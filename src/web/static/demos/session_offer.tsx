import { useState } from "preact/hooks";

import type { ComponentChildren } from "preact";

import { type DemoAvailability, type DemoSession, demos } from "../api/demos";
import { Session } from "../api/session";
import { Button } from "../components/controls";
import { Notice } from "../components/surfaces";
import { Progress, useTask } from "../components/task";

export const NEEDS_KEY =
  "The demonstrations call a language model, which your own provider key pays for. Save a key first, then come back.";

/** The demonstrations, or what they lack before they can run. */
export function WhenDemosCanRun({
  availability,
  children,
}: {
  availability: DemoAvailability;
  children: ComponentChildren;
}) {
  if (!availability.paid) return <Notice>{NEEDS_KEY}</Notice>;
  if (!availability.samples) {
    return (
      <Notice tone="caution">
        The prepared graphs of Robin Hood’s band are not on this machine yet. Make them with{" "}
        <code>{availability.seeding_command}</code> (<code>make run</code> does it too), then reload
        this page.
      </Notice>
    );
  }
  return <>{children}</>;
}

function Dilemma({ demo }: { demo: DemoSession }) {
  const adopt = () =>
    void Session.adopt({ velmora_mode: "individual", contributor_tag: demo.contributor_tag }, demo);
  function continueAsRobin() {
    adopt();
    location.assign("/app");
  }
  return (
    <div class="stack">
      <p class="eyebrow">{demo.demo_character}’s dilemma</p>
      <p>{demo.demo_situation}</p>
      <ol class="stack tight">
        {demo.demo_options.map((option) => (
          <li>
            <strong>{option.name}.</strong> {option.desc}
          </li>
        ))}
      </ol>
      <div class="row">
        <Button look="primary" onClick={continueAsRobin}>
          Think it through as {demo.demo_character}
        </Button>
        <a class="button" href="/tree" onClick={adopt}>
          See his graph
        </a>
      </div>
    </div>
  );
}

/**
 * Opens a session on a private copy of Robin Hood's graph, where whatever is written stays. Shown
 * beside the group's demonstrations, it leaves out the way to them.
 */
export function DemoSessionOffer({
  availability,
  besideGroups = false,
}: {
  availability: DemoAvailability;
  besideGroups?: boolean;
}) {
  return (
    <WhenDemosCanRun availability={availability}>
      <Offer besideGroups={besideGroups} />
    </WhenDemosCanRun>
  );
}

function Offer({ besideGroups }: { besideGroups: boolean }) {
  const task = useTask();
  const [demo, setDemo] = useState<DemoSession>();
  if (demo) return <Dilemma demo={demo} />;
  return (
    <div class="stack">
      <p>
        Step into Robin Hood’s graph, already full of his commitments, and test what he should do
        about the Sheriff’s grain convoy. Your own graph is not touched.
      </p>
      <Progress task={task} />
      <div class="row">
        <Button
          disabled={task.busy}
          onClick={() =>
            task.run("Copying Robin’s graph", async () => setDemo(await demos.session()))
          }
        >
          Open the demonstration
        </Button>
        {!besideGroups && (
          <a class="button quiet" href="/collective-login#watch">
            See how a group decides
          </a>
        )}
      </div>
    </div>
  );
}
