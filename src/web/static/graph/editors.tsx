import { useState } from "preact/hooks";

import { BOUGHS } from "../api/ends";
import type { Branch, Leaf, Wording } from "../api/graph";
import { Button, Form, NumberField, Select } from "../components/controls";
import { Dialog, Notice } from "../components/surfaces";
import { Progress } from "../components/task";
import { Connections } from "./connections";
import { NewSubtask } from "./creation";
import { Confirm, Part, WordingFields, useChange, useGraph } from "./editing";
import { ENDS, counted, isRetired, nameOf } from "./outline";

/** Its button appears once there is something to save. */
function Rewording(props: { node: Leaf | Branch; save: (wording: Wording) => Promise<unknown> }) {
  const { name, desc } = props.node;
  const { task, change } = useChange();
  const [wording, setWording] = useState<Wording>({ name, description: desc });
  const changed = wording.name.trim() !== name.trim() || wording.description.trim() !== desc.trim();
  return (
    <Form onSubmit={() => change("Saving", () => props.save(wording), "Saved.")}>
      <WordingFields wording={wording} onChange={setWording} />
      {changed && (
        <div>
          <Button look="primary" disabled={task.busy}>
            Save the wording
          </Button>
        </div>
      )}
      {!(changed && task.done) && <Progress task={task} />}
    </Form>
  );
}

function Retirement({ leaf }: { leaf: Leaf }) {
  const { api, open } = useGraph();
  const { task, change } = useChange();
  const [releaseNote, setReleaseNote] = useState<string>();
  const [deleting, setDeleting] = useState(false);
  const finish = (doing: string, action: () => Promise<unknown>) =>
    change(doing, () => action().then(() => open()));
  const askToRelease = () =>
    task.run("Looking at what it holds together", async () =>
      setReleaseNote(await api.releaseNote(leaf.id)),
    );
  return (
    <>
      <div class="row">
        {leaf.status !== "ACTIVE" && (
          <Button onClick={() => finish("Restoring it", () => api.restore(leaf.id))}>
            Restore
          </Button>
        )}
        {!isRetired(leaf) && (
          <>
            <Button onClick={() => finish("Completing it", () => api.retire(leaf.id, "complete"))}>
              Mark complete
            </Button>
            <Button onClick={askToRelease}>Release…</Button>
          </>
        )}
        <Button look="danger" onClick={() => setDeleting(true)}>
          Delete…
        </Button>
      </div>
      <Progress task={task} />
      {releaseNote !== undefined && (
        <Confirm
          title="Release this Leaf?"
          verb="Release"
          doing="Releasing it"
          action={() => api.retire(leaf.id, "release")}
          onClose={() => setReleaseNote(undefined)}
        >
          <p>
            “{nameOf(leaf)}” is set down without being called done. You can restore it at any time.
          </p>
          {releaseNote && <Notice tone="caution">{releaseNote}</Notice>}
        </Confirm>
      )}
      {deleting && (
        <Confirm
          title="Delete this Leaf?"
          verb="Delete"
          doing="Deleting it"
          danger
          action={() => api.deleteLeaf(leaf.id)}
          onClose={() => setDeleting(false)}
        >
          <p>
            “{nameOf(leaf)}” goes for good, with its connections
            {leaf.subtasks.length > 0 &&
              ` and ${counted(leaf.subtasks.length, "sub-task", "sub-tasks")}`}
            .
          </p>
        </Confirm>
      )}
    </>
  );
}

function Closing() {
  const { open } = useGraph();
  return (
    <div class="closing">
      <Button look="quiet" onClick={() => open()}>
        Close
      </Button>
    </div>
  );
}

export function LeafEditor({ leaf }: { leaf: Leaf }) {
  const { api, open } = useGraph();
  const [addingSubtask, setAddingSubtask] = useState(false);
  return (
    <Dialog title="Leaf" onClose={() => open()}>
      <Closing />
      <Rewording node={leaf} save={(wording) => api.rewordLeaf(leaf.id, wording)} />
      <Part title="Connections">
        <Connections leaf={leaf} />
      </Part>
      <Part title="Sub-tasks">
        {leaf.subtasks.length > 0 && <p>{leaf.subtasks.map(nameOf).join(" · ")}</p>}
        <div class="flush">
          <Button look="quiet" onClick={() => setAddingSubtask(true)}>
            Add a sub-task
          </Button>
        </div>
      </Part>
      <Part title={`Status: ${leaf.status}`}>
        <Retirement leaf={leaf} />
      </Part>
      {addingSubtask && <NewSubtask parent={leaf} onClose={() => setAddingSubtask(false)} />}
    </Dialog>
  );
}

/** A Branch grows from one Bough; an end that it was wired to otherwise stays on offer until moved. */
function boughsFor(branch: Branch) {
  const current = ENDS.find((end) => end.id === branch.fens[0]?.id);
  const offered = current && !BOUGHS.includes(current) ? [current, ...BOUGHS] : BOUGHS;
  return [...offered, { id: "", name: "None" }];
}

function BranchWiring({ branch }: { branch: Branch }) {
  const { api } = useGraph();
  const { task, change } = useChange();
  const [id, setId] = useState(branch.fens[0]?.id ?? "");
  const [weight, setWeight] = useState(String(branch.fens[0]?.weight ?? 0.7));
  const save = () =>
    id
      ? api.moveBranch(branch.id, { id, weight: Number(weight) })
      : Promise.all(branch.fens.map((end) => api.unwireBranch(branch.id, end.id)));
  return (
    <Form onSubmit={() => change("Saving", save, "Saved.")}>
      <div class="pair">
        <Select label="Bough" value={id} onChange={setId} options={boughsFor(branch)} />
        <NumberField
          label="Strength"
          required
          min={0.1}
          max={1}
          value={weight}
          onChange={setWeight}
        />
      </div>
      <div>
        <Button disabled={task.busy}>Save the connection</Button>
      </div>
      <Progress task={task} />
    </Form>
  );
}

export function BranchEditor({ branch }: { branch: Branch }) {
  const { api, open } = useGraph();
  const [deleting, setDeleting] = useState(false);
  return (
    <Dialog title="Branch" onClose={() => open()}>
      <Closing />
      <Rewording node={branch} save={(wording) => api.rewordBranch(branch.id, wording)} />
      <Part title="Grows from">
        <BranchWiring branch={branch} />
      </Part>
      <div class="part">
        <Button look="danger" onClick={() => setDeleting(true)}>
          Delete…
        </Button>
      </div>
      {deleting && (
        <Confirm
          title="Delete this Branch?"
          verb="Delete"
          doing="Deleting it"
          danger
          action={() => api.deleteBranch(branch.id)}
          onClose={() => setDeleting(false)}
        >
          <p>
            “{nameOf(branch)}” goes for good. The Leaves that further it stay, without that
            connection.
          </p>
        </Confirm>
      )}
    </Dialog>
  );
}
