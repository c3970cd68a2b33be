import { Shell, mount } from "../components/page";

import "../styles/viewer.css";

import { useState } from "preact/hooks";

import { readUndescribed } from "../api/client";
import { Button, Select } from "../components/controls";
import { Load } from "../components/task";
import { GraphMap } from "../viewer/map";
import {
  type GraphEdge,
  type GraphNode,
  type Kind,
  type Snapshot,
  labelOf,
} from "../viewer/snapshot";

const KINDS: Record<Kind, string> = {
  root: "Root",
  bough: "Bough",
  branch: "Branch",
  leaf: "Leaf",
  threat: "Threat",
  entity: "Entity",
};

/** Seen from the relationship's source, and from its target. */
const RELATIONS: Record<GraphEdge["type"], [string, string]> = {
  FURTHERS: ["Furthers", "Furthered by"],
  HINDERS: ["Hinders", "Hindered by"],
  CONTAINS: ["Has the sub-task", "Sub-task of"],
};

function Details({ node, snapshot }: { node: GraphNode; snapshot: Snapshot }) {
  const about = [KINDS[node.kind], node.status, node.contributor].filter(Boolean);
  const edges = snapshot.edges.filter(({ source, target }) => [source, target].includes(node.id));
  return (
    <>
      <div class="stack tight">
        <p class="eyebrow">{about.join(" · ")}</p>
        <h2>{labelOf(node)}</h2>
        {node.description && <p class="muted">{node.description}</p>}
      </div>
      <ul class="relations">
        {edges.map(({ source, target, type, weight }) => {
          const outgoing = source === node.id;
          const other = snapshot.nodes.find(({ id }) => id === (outgoing ? target : source))!;
          return (
            <li>
              <span class="muted">{RELATIONS[type][outgoing ? 0 : 1]}</span> {labelOf(other)}{" "}
              <span class="muted small">{weight?.toFixed(2)}</span>
            </li>
          );
        })}
      </ul>
    </>
  );
}

function Legend() {
  return (
    <>
      <p class="muted">
        From left to right: Roots, Boughs, your Branches and your Leaves. Choose one to see what it
        touches.
      </p>
      <ul class="legend">
        <li class="furthers">furthers</li>
        <li class="hinders">hinders</li>
        <li class="contains">has the sub-task</li>
      </ul>
    </>
  );
}

function Viewer({ snapshot, reload }: { snapshot: Snapshot; reload: () => void }) {
  const [chosen, setChosen] = useState("");
  const node = snapshot.nodes.find(({ id }) => id === chosen);
  const options = snapshot.nodes.map((each) => ({
    id: each.id,
    name: `${KINDS[each.kind]}: ${labelOf(each)}`,
  }));
  return (
    <div class="viewer">
      <GraphMap snapshot={snapshot} chosen={chosen} onChoose={setChosen} />
      <aside class="stack">
        <div class="row spread">
          <h1>Your graph</h1>
          <Button look="quiet" onClick={reload}>
            Refresh
          </Button>
        </div>
        <Select
          label="Find"
          value={chosen}
          onChange={setChosen}
          options={[{ id: "", name: "Everything" }, ...options]}
        />
        <div class="stack" aria-live="polite">
          {node ? <Details node={node} snapshot={snapshot} /> : <Legend />}
        </div>
      </aside>
    </div>
  );
}

async function load() {
  // The canvas draws its labels once, in whatever face has arrived by then.
  const face = getComputedStyle(document.body).fontFamily;
  await document.fonts.load(`1em ${face}`);
  return readUndescribed<Snapshot>("/snapshot");
}

mount(
  <Shell title="Your graph">
    <Load doing="Reading your graph" load={load}>
      {(snapshot, reload) => <Viewer snapshot={snapshot} reload={reload} />}
    </Load>
  </Shell>,
);
