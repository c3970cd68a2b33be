import { Shell, mount } from "../components/page";

import "../styles/views.css";

import { demonstrationsCanRun } from "../api/demos";
import { Card, Notice } from "../components/surfaces";
import { Load } from "../components/task";
import { CollectiveDemoPanel } from "../demos/collective_demo";
import { RightsDemoPanel } from "../demos/rights_demo";
import { NEEDS_KEY } from "../demos/session_offer";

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

mount(
  <Shell title="Together">
    <div class="stack loose">
      <header class="stack tight">
        <h1>Deciding together</h1>
        <p class="lead">
          See how a group’s decisions are tested, on the prepared graphs of Robin Hood’s band.
        </p>
      </header>
      <Load doing="Checking who pays for the model" load={demonstrationsCanRun}>
        {(canRun) => <Demonstrations canRun={canRun} />}
      </Load>
    </div>
  </Shell>,
);
