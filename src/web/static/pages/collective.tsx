import { Shell, mount } from "../components/page";

import "../styles/views.css";
import "../styles/collective.css";

import type { ComponentChildren, RefObject } from "preact";
import { useEffect, useId, useRef, useState } from "preact/hooks";

import { projectState } from "../api/collective";
import { type DemoAvailability, demoAvailability } from "../api/demos";
import { INDIVIDUAL, Session } from "../api/session";
import { AnswerInvite } from "../collective/exchange";
import { Project } from "../collective/project";
import { Projects } from "../collective/projects";
import { Card } from "../components/surfaces";
import { Load } from "../components/task";
import { CollectiveDemoPanel } from "../demos/collective_demo";
import { RightsDemoPanel } from "../demos/rights_demo";
import { DemoSessionOffer, WhenDemosCanRun } from "../demos/session_offer";
import { GroupDesk } from "../groups/group_desk";
import { openMembership } from "../groups/membership";

const CHOSEN = "velmora.collective.project";

function Chosen({ project, session }: { project: string; session: Session }) {
  return (
    <Load key={project} doing="Opening the project" load={() => projectState(project)}>
      {(state, reload) => (
        <Project project={project} state={state} session={session} onChange={() => void reload()} />
      )}
    </Load>
  );
}

function ProjectDesk({ session }: { session: Session }) {
  const [project, setProject] = useState(sessionStorage.getItem(CHOSEN) ?? "");
  function pick(key: string) {
    sessionStorage.setItem(CHOSEN, key);
    setProject(key);
  }
  return (
    <>
      <Projects chosen={project} onPick={pick} />
      {project && <Chosen project={project} session={session} />}
      <AnswerInvite session={session} />
    </>
  );
}

const MOVES = ["wheel", "touchstart", "keydown", "pointerdown"];
/** Between the header and the section that the address names, in pixels. */
const GAP = 16;

/**
 * Keeps the section that the address's fragment names in view while the sections above it are
 * still filling in, which the browser's own look for the fragment comes too early to do, until the
 * person moves. Gives what ends it.
 */
function keepInView(anchor: string | undefined, section: RefObject<HTMLElement | null>) {
  if (!anchor || location.hash !== `#${anchor}`) return undefined;
  const growing = new ResizeObserver(() => {
    if (!section.current) return;
    // Clear of the page's header, which stays at the top and is as tall as its tabs wrap.
    const header = document.querySelector(".masthead")?.getBoundingClientRect().bottom ?? 0;
    scrollTo({ top: scrollY + section.current.getBoundingClientRect().top - header - GAP });
  });
  growing.observe(document.body);
  function stop() {
    growing.disconnect();
    for (const move of MOVES) removeEventListener(move, stop);
  }
  for (const move of MOVES) addEventListener(move, stop, { passive: true });
  return stop;
}

/** A section of the page, under its own heading. */
function Part(props: {
  title: string;
  about: string;
  /** The fragment that leads to it. */
  anchor?: string;
  children: ComponentChildren;
}) {
  const id = useId();
  const section = useRef<HTMLElement>(null);
  useEffect(() => keepInView(props.anchor, section), []);
  return (
    <section ref={section} id={props.anchor} class="stack loose" aria-labelledby={id}>
      <header class="stack tight">
        <h2 id={id}>{props.title}</h2>
        <p>{props.about}</p>
      </header>
      {props.children}
    </section>
  );
}

function Demonstrations({ availability }: { availability: DemoAvailability }) {
  return (
    <WhenDemosCanRun availability={availability}>
      <Card
        title="One person’s dilemma"
        about="Robin Hood weighs the Sheriff’s grain convoy against his own graph."
      >
        <DemoSessionOffer availability={availability} besideGroups />
      </Card>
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
    </WhenDemosCanRun>
  );
}

mount(
  <Shell title="Collective" track="individual">
    <div class="stack loose">
      <header class="stack tight">
        <h1>Deciding together</h1>
        <p class="lead">
          Several people weigh one decision: each from a graph of their own in a collective project,
          or all in one graph that a group shares.
        </p>
      </header>
      <Part
        title="Collective projects"
        about="Set up a project with the people it concerns and the options between which they choose. Each option is assessed on each person's own graph, and the group ratifies or contests the outcome."
      >
        <Load doing="Opening your session" load={() => Session.open(INDIVIDUAL)}>
          {(session) => <ProjectDesk session={session} />}
        </Load>
      </Part>
      <Part
        title="Groups"
        about="A group shares one graph. Its members join with the invite code, and whoever holds the admin key looks after it."
      >
        <Load doing="Loading" load={() => openMembership()}>
          {(resumed) => <GroupDesk resumed={resumed} />}
        </Load>
      </Part>
      <Part
        anchor="watch"
        title="Watch it work"
        about="See how a group’s decisions are tested, on the prepared graphs of Robin Hood’s band."
      >
        <Load doing="Checking who pays for the model" load={demoAvailability}>
          {(availability) => <Demonstrations availability={availability} />}
        </Load>
      </Part>
    </div>
  </Shell>,
);
