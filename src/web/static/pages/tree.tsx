import { Shell, mount } from "../components/page";

import "../styles/views.css";

import { useState } from "preact/hooks";

import { BOUGHS } from "../api/ends";
import { Session } from "../api/session";
import { type TreeBranch, type TreeLeaf, type TreeRecord, ViewsApi, treeNamed } from "../api/views";
import { Select } from "../components/controls";
import { Badge, Notice } from "../components/surfaces";
import { Load } from "../components/task";

const identity = Session.lastIdentity();
const EVERYONE = "";
/** A personal graph named in the address, as the list of graphs on this device links to it. */
const named = new URLSearchParams(location.search).get("graph");

function Leaves({ leaves }: { leaves: TreeLeaf[] }) {
  if (leaves.length === 0) return null;
  return (
    <ul class="tree-leaves">
      {leaves.map((leaf) => (
        <li>{leaf.label}</li>
      ))}
    </ul>
  );
}

function BranchItem({ branch, leaves }: { branch: TreeBranch; leaves: TreeLeaf[] }) {
  const own = leaves.filter(
    (leaf) => leaf.parent_type === "branch" && leaf.parent_id === branch.id,
  );
  return (
    <li class="stack tight">
      <span class="tree-branch">{branch.label}</span>
      <Leaves leaves={own} />
    </li>
  );
}

function Bough({ id, name, tree }: { id: string; name: string; tree: TreeRecord }) {
  const branches = tree.branches.filter((branch) => branch.bough_id === id);
  const direct = tree.leaves.filter(
    (leaf) => leaf.parent_type === "bough" && leaf.parent_id === id,
  );
  const all = tree.bough_counts[id] ?? 0;
  const leafCount = tree.bough_leaf_counts[id] ?? 0;
  return (
    <section class="tree-bough card stack tight" aria-label={name}>
      <header class="row spread">
        <h2>{name}</h2>
        <span class="row">
          <Badge tone={all ? "good" : "neutral"}>{all} in all</Badge>
          <Badge>
            {leafCount} {leafCount === 1 ? "Leaf" : "Leaves"}
          </Badge>
        </span>
      </header>
      {branches.length + direct.length === 0 ? (
        <p class="muted small">Nothing grows here yet.</p>
      ) : (
        <ul class="tree-branches stack tight">
          {branches.map((branch) => (
            <BranchItem branch={branch} leaves={tree.leaves} />
          ))}
          {direct.length > 0 && (
            <li class="stack tight">
              <span class="muted small">Directly on the Bough</span>
              <Leaves leaves={direct} />
            </li>
          )}
        </ul>
      )}
    </section>
  );
}

interface TreeProps {
  read: (participant: string) => Promise<TreeRecord>;
  participants?: string[];
}

function Tree({ read, participants }: TreeProps) {
  const [participant, setParticipant] = useState(EVERYONE);
  return (
    <div class="stack loose">
      {participants && (
        <div class="participant-switch">
          <Select
            label="Whose commitments"
            value={participant}
            onChange={setParticipant}
            options={[
              { id: EVERYONE, name: "Everyone" },
              ...participants.map((tag) => ({ id: tag, name: tag })),
            ]}
          />
        </div>
      )}
      <Load key={participant} doing="Reading the tree" load={() => read(participant)}>
        {(tree) => (
          <div class="tree-grid">
            {tree.branches.length + tree.leaves.length === 0 && (
              <Notice>This graph has no Branches or Leaves yet.</Notice>
            )}
            {BOUGHS.map(({ id, name }) => (
              <Bough id={id} name={name} tree={tree} />
            ))}
          </div>
        )}
      </Load>
    </div>
  );
}

async function load(): Promise<TreeProps> {
  if (named) return { read: () => treeNamed(named) };
  const views = new ViewsApi(await Session.open(identity));
  return {
    read: (participant) => views.tree(participant),
    participants: await views.participants(),
  };
}

mount(
  <Shell title="Tree" track={identity.velmora_mode} wide>
    <div class="stack loose">
      <header class="stack tight">
        <h1>{named ? `The tree of ${named}` : "The tree"}</h1>
        <p class="lead">
          Each of the eight Boughs, with the Branches that further it and the Leaves that grow on
          them.
        </p>
      </header>
      <Load doing={named ? `Opening ${named}` : "Opening your graph"} load={load}>
        {(loaded) => <Tree {...loaded} />}
      </Load>
    </div>
  </Shell>,
);
