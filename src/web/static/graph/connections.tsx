import { useEffect, useState } from "preact/hooks";

import type { Leaf, Link, LinkList, WritableList } from "../api/graph";
import { Button, Checkbox, Form, NumberField, Select } from "../components/controls";
import { Badge } from "../components/surfaces";
import { Progress } from "../components/task";
import { useChange, useGraph } from "./editing";
import { ENDS, nameOf, withSubtasks } from "./outline";

const VERBS: [LinkList, "Furthers" | "Hinders"][] = [
  ["branches_wired", "Furthers"],
  ["fens", "Furthers"],
  ["hinders", "Hinders"],
  ["project_hinders", "Hinders"],
  ["branches_hindered", "Hinders"],
];

const KINDS: { id: WritableList; name: string }[] = [
  { id: "fens", name: "Furthers a Bough or Root" },
  { id: "branches_wired", name: "Furthers a Branch" },
  { id: "hinders", name: "Hinders a Bough or Root" },
  { id: "project_hinders", name: "Hinders another Leaf" },
];

type Named = { id: string; name?: string | null };

/** What each kind of connection may lead to. */
function useTargets(leaf: Leaf): Record<WritableList, Named[]> {
  const { api, tree } = useGraph();
  const [everybodys, setEverybodys] = useState<Named[]>([]);
  // If this fails, one's own Leaves are still on offer.
  useEffect(() => void api.allTopLevelLeaves().then(setEverybodys, () => {}), []);
  const leaves = new Map(
    [...withSubtasks(tree.projects), ...everybodys].map((each) => [each.id, each]),
  );
  leaves.delete(leaf.id);
  return {
    fens: ENDS,
    hinders: ENDS,
    branches_wired: tree.branches,
    project_hinders: [...leaves.values()],
  };
}

function NewConnection({ leaf, onClose }: { leaf: Leaf; onClose: () => void }) {
  const { api } = useGraph();
  const { task, change } = useChange();
  const [list, setList] = useState<WritableList>("fens");
  const [id, setId] = useState("");
  const [weight, setWeight] = useState("");
  const targets = useTargets(leaf)[list].map((target) => ({ id: target.id, name: nameOf(target) }));
  const connect = () =>
    api.connect(leaf.id, list, [{ id, weight: weight ? Number(weight) : undefined }]).then(onClose);
  return (
    <div class="inset">
      <Form onSubmit={() => change("Connecting", connect)}>
        <Select
          label="This Leaf"
          value={list}
          onChange={(kind) => (setList(kind as WritableList), setId(""))}
          options={KINDS}
        />
        <Select
          label="Which one"
          required
          value={id}
          onChange={setId}
          options={[{ id: "", name: "Choose…" }, ...targets]}
        />
        <NumberField
          label="Strength"
          hint="From 0.1 to 1; optional. A connection that exists takes the new strength."
          min={0.1}
          max={1}
          value={weight}
          onChange={setWeight}
        />
        <Progress task={task} />
        <div class="row">
          <Button look="primary" disabled={task.busy}>
            Connect
          </Button>
          <Button onClick={onClose}>Cancel</Button>
        </div>
      </Form>
    </div>
  );
}

function Suggestion(props: { leaf: Leaf; links: Link[]; onClose: () => void }) {
  const { api } = useGraph();
  const { task, change } = useChange();
  const [kept, setKept] = useState(props.links);
  const accept = () => api.connect(props.leaf.id, "fens", kept).then(props.onClose);
  return (
    <div class="inset stack">
      <p>It may further these. Keep those that ring true.</p>
      {props.links.map((link) => (
        <Checkbox
          label={`${nameOf(link)}, strength ${link.weight}`}
          checked={kept.includes(link)}
          onChange={(on) => setKept(on ? [...kept, link] : kept.filter((other) => other !== link))}
        />
      ))}
      {props.links.every(({ id, weight }) => id === "ROOT_AGENCY" && weight === 0.5) && (
        <p class="muted small">This is also what Velmora falls back on when no model answers.</p>
      )}
      <Progress task={task} />
      <div class="row">
        <Button
          look="primary"
          disabled={task.busy || kept.length === 0}
          onClick={() => change("Connecting", accept)}
        >
          Connect these
        </Button>
        <Button onClick={props.onClose}>Dismiss</Button>
      </div>
    </div>
  );
}

export function Connections({ leaf }: { leaf: Leaf }) {
  const { api } = useGraph();
  const { task, change } = useChange();
  const [adding, setAdding] = useState(false);
  const [suggested, setSuggested] = useState<Link[]>();
  const rows = VERBS.flatMap(([list, verb]) => leaf[list].map((link) => ({ list, verb, link })));
  const suggest = () =>
    task.run("Asking the model", async () => setSuggested(await api.suggestWiring(leaf.id)));
  return (
    <>
      {rows.length === 0 ? (
        <p class="muted">None yet. A Leaf counts in a test once it furthers something.</p>
      ) : (
        <ul class="links">
          {rows.map(({ list, verb, link }) => (
            <li key={list + link.id}>
              <Badge tone={verb === "Furthers" ? "good" : "warn"}>{verb}</Badge>
              <span>{nameOf(link)}</span>
              <span class="muted small">{link.weight.toFixed(2)}</span>
              <Button
                look="quiet"
                label={`Remove: ${verb} ${nameOf(link)}`}
                onClick={() => change("Removing it", () => api.disconnect(leaf.id, list, link.id))}
              >
                Remove
              </Button>
            </li>
          ))}
        </ul>
      )}
      <div class="row flush">
        <Button look="quiet" onClick={() => setAdding(true)}>
          Add a connection
        </Button>
        <Button look="quiet" onClick={suggest}>
          Suggest connections
        </Button>
      </div>
      <Progress task={task} />
      {adding && <NewConnection leaf={leaf} onClose={() => setAdding(false)} />}
      {suggested && (
        <Suggestion
          key={suggested}
          leaf={leaf}
          links={suggested}
          onClose={() => setSuggested(undefined)}
        />
      )}
    </>
  );
}
