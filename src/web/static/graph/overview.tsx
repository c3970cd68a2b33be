import { useId } from "preact/hooks";

import { BOUGHS, type End } from "../api/ends";
import type { Leaf } from "../api/graph";
import { Button } from "../components/controls";
import { Badge, Card, type Tone } from "../components/surfaces";
import { useGraph } from "./editing";
import {
  ENDS,
  type Growth,
  type Limb,
  counted,
  isBare,
  leafCount,
  nameOf,
  outlineOf,
} from "./outline";

const DOMAINS: Record<string, string> = {
  BOUGH_VITALITY: "Health, energy and the body",
  BOUGH_POLITEIA: "Groups, institutions and shared decisions",
  BOUGH_CHARACTER: "Acting from your own principles",
  BOUGH_DIALECTIC: "Reasoning together",
  BOUGH_CARE: "Tending to particular people",
  BOUGH_MASTERY: "Skill, work and achievement",
  BOUGH_AESTHETICS: "Making and enjoying beauty",
  BOUGH_UNDERSTANDING: "Learning and comprehension",
};

const STATUS_TONES: Record<string, Tone> = { COMPLETED: "good", BLOCKED: "bad" };

function LeafList({ leaves }: { leaves: Leaf[] }) {
  const { open } = useGraph();
  if (leaves.length === 0) return null;
  return (
    <ul class="leaves">
      {leaves.map((leaf) => {
        const hindered = [...leaf.hinders, ...leaf.project_hinders, ...leaf.branches_hindered];
        return (
          <li key={leaf.id}>
            <div class="row">
              <button class="node" onClick={() => open({ kind: "leaf", id: leaf.id })}>
                {nameOf(leaf)}
              </button>
              {leaf.status !== "ACTIVE" && (
                <Badge tone={STATUS_TONES[leaf.status]}>{leaf.status.toLowerCase()}</Badge>
              )}
            </div>
            {leaf.desc && <p class="muted small">{leaf.desc}</p>}
            {hindered.length > 0 && (
              <p class="hinders small">Hinders {hindered.map(nameOf).join(", ")}</p>
            )}
            <LeafList leaves={leaf.subtasks} />
          </li>
        );
      })}
    </ul>
  );
}

function LimbView({ branch, leaves }: Limb) {
  const { open } = useGraph();
  return (
    <div class="limb">
      <div class="row spread">
        <h3>
          <button class="node" onClick={() => open({ kind: "branch", id: branch.id })}>
            {nameOf(branch)}
          </button>
        </h3>
        <Button
          look="quiet"
          label={`Add a Leaf to ${nameOf(branch)}`}
          onClick={() => open({ kind: "new leaf", under: branch.id })}
        >
          Add a Leaf
        </Button>
      </div>
      {branch.desc && <p class="muted">{branch.desc}</p>}
      <LeafList leaves={leaves} />
    </div>
  );
}

function Section(props: { id?: string; title: string; about?: string; growth: Growth }) {
  if (isBare(props.growth)) return null;
  return (
    <div id={props.id} class="bough">
      <Card title={props.title} about={props.about}>
        <div class="stack">
          {props.growth.limbs.map((limb) => (
            <LimbView key={limb.branch.id} {...limb} />
          ))}
          <LeafList leaves={props.growth.leaves} />
        </div>
      </Card>
    </div>
  );
}

/** One of the eight at a glance: it leads to what grows there, or offers to plant something. */
function Tile({ id, name, about, growth }: End & { growth: Growth }) {
  const { open } = useGraph();
  const described = useId();
  const description = (
    <span id={described} class="visually-hidden">
      {about}
    </span>
  );
  // Beside the tile, not in it, so that it describes the tile without becoming part of its name.
  if (isBare(growth)) {
    return (
      <>
        <button
          class="tile bare"
          title={about}
          aria-describedby={described}
          onClick={() => open({ kind: "new leaf", under: id })}
        >
          <strong>{name}</strong> <span>Add a first Leaf</span>
        </button>
        {description}
      </>
    );
  }
  return (
    <>
      {description}
      <a class="tile" href={`#${id}`} title={about} aria-describedby={described}>
        <strong>{name}</strong>{" "}
        <span>
          {growth.limbs.length > 0 && `${counted(growth.limbs.length, "Branch", "Branches")} · `}
          {counted(leafCount(growth), "Leaf", "Leaves")}
        </span>
      </a>
    </>
  );
}

export function Overview() {
  const { growthOn, unwired, withColleagues, retired } = outlineOf(useGraph().tree);
  return (
    <>
      <nav class="tiles" aria-label="The eight Boughs">
        {BOUGHS.map((bough) => (
          <Tile {...bough} growth={growthOn(bough)} />
        ))}
      </nav>
      <Section title="Not yet connected" about="Open one to say what it serves." growth={unwired} />
      {ENDS.map((end) => (
        <Section
          key={end.id}
          id={end.id}
          title={end.name}
          about={DOMAINS[end.id] ?? end.about}
          growth={growthOn(end)}
        />
      ))}
      <Section title="On colleagues’ Branches" growth={withColleagues} />
      <Section
        title="Retired"
        about="Completed or released. Open one to restore it."
        growth={retired}
      />
    </>
  );
}
