import { Shell, mount } from "../components/page";

import "../styles/views.css";

import { useId } from "preact/hooks";

import { demonstrationsCanRun } from "../api/demos";
import { Card, Notice } from "../components/surfaces";
import { Load } from "../components/task";
import { CollectiveDemoPanel } from "../demos/collective_demo";
import { RightsDemoPanel } from "../demos/rights_demo";
import { NEEDS_KEY } from "../demos/session_offer";
import { GroupDesk } from "../groups/group_desk";
import { openMembership } from "../groups/membership";

function Demonstrations({ canRun }: { canRun: boolean }) {
  if (!canRun) return <Notice>{NEEDS_KEY}</Notice>;
  return (
    <>
      <Card
        title="One decision, three graphs"
        about="Robin Hood, Little John and Maid Marian weigh the same options, each against their own commitments."
      >
        <CollectiveDemoPanel />
      </Card>
      <Card
        title="A rule for the band"
        about="Robin proposes how the band’s stores are shared. The rights test asks what the rule leaves Little John, Maid Marian, the Sheriff and the villages."
      >
        <RightsDemoPanel />
      </Card>
    </>
  );
}

function WatchItWork() {
  const id = useId();
  return (
    <section class="stack loose" aria-labelledby={id}>
      <header class="stack tight">
        <h2 id={id}>Watch it work</h2>
        <p>See how a group’s decisions are tested, on the prepared graphs of Robin Hood’s band.</p>
      </header>
      <Load doing="Checking who pays for the model" load={demonstrationsCanRun}>
        {(canRun) => <Demonstrations canRun={canRun} />}
      </Load>
    </section>
  );
}

mount(
  <Shell title="Together">
    <div class="stack loose">
      <header class="stack tight">
        <h1>Deciding together</h1>
        <p class="lead">
          A group shares one graph. Its members join with the invite code, and whoever holds the
          admin key looks after it.
        </p>
      </header>
      <Load doing="Loading" load={() => openMembership()}>
        {(resumed) => <GroupDesk resumed={resumed} />}
      </Load>
      <WatchItWork />
    </div>
  </Shell>,
);
