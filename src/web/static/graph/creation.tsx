import type { ComponentChildren } from "preact";
import { useState } from "preact/hooks";

import { BOUGHS } from "../api/ends";
import type { Leaf, Wording } from "../api/graph";
import { Button, Form, Select } from "../components/controls";
import { Dialog } from "../components/surfaces";
import { Progress, useTask } from "../components/task";
import { WordingFields, useChange, useGraph } from "./editing";
import { ENDS, nameOf } from "./outline";

const BLANK: Wording = { name: "", description: "" };

interface CreationProps {
  title: string;
  about: string;
  create: () => Promise<unknown>;
  onClose: () => void;
  children: ComponentChildren;
}

function Creation({ title, about, create, onClose, children }: CreationProps) {
  const { task, change } = useChange();
  return (
    <Dialog title={title} onClose={onClose}>
      <p class="muted">{about}</p>
      <Form onSubmit={() => change("Adding it", () => create().then(onClose))}>
        {children}
        <Progress task={task} />
        <div class="row">
          <Button look="primary" disabled={task.busy}>
            Add
          </Button>
          <Button onClick={onClose}>Cancel</Button>
        </div>
      </Form>
    </Dialog>
  );
}

export function NewLeaf({ under = "" }: { under?: string }) {
  const { api, tree, open } = useGraph();
  const [wording, setWording] = useState(BLANK);
  const [parent, setParent] = useState(under);
  const chosenAmong = (places: { id: string }[]) =>
    places.map(({ id }) => id).filter((id) => id === parent);
  return (
    <Creation
      title="Add a Leaf"
      about="Something that you are doing now: a project, a habit, a promise that you are keeping."
      create={() => api.createLeaf(wording, chosenAmong(BOUGHS), chosenAmong(tree.branches))}
      onClose={() => open()}
    >
      <WordingFields
        wording={wording}
        onChange={setWording}
        hint="Name what you are actively doing or building — a full phrase of at least six words, such as “Visiting my mother every Sunday afternoon”."
      />
      <Select
        label="What it serves"
        value={parent}
        onChange={setParent}
        options={[
          { id: "", name: "Decide later" },
          ...tree.branches.map((branch) => ({ id: branch.id, name: `Branch: ${nameOf(branch)}` })),
          ...BOUGHS.map(({ id, name }) => ({ id, name: `Bough: ${name}` })),
        ]}
      />
    </Creation>
  );
}

export function NewBranch() {
  const { api, open } = useGraph();
  const [wording, setWording] = useState(BLANK);
  const [bough, setBough] = useState("");
  return (
    <Creation
      title="Add a Branch"
      about="A reason why you do what you do. It grows from one Bough."
      create={() => api.createBranch(wording, bough)}
      onClose={() => open()}
    >
      <WordingFields wording={wording} onChange={setWording} />
      <Select
        label="Bough"
        required
        value={bough}
        onChange={setBough}
        options={[{ id: "", name: "Choose…" }, ...BOUGHS]}
      />
    </Creation>
  );
}

export function NewSubtask({ parent, onClose }: { parent: Leaf; onClose: () => void }) {
  const { api } = useGraph();
  const task = useTask();
  const [wording, setWording] = useState(BLANK);
  const [end, setEnd] = useState("");
  const suggest = () =>
    task.run("Asking the model", async () => {
      const { description = "", basal_connections } = await api.suggestSubtask(parent.id, wording);
      setEnd(basal_connections[0] ?? "");
      setWording((typed) => ({ ...typed, description: typed.description || description }));
    });
  return (
    <Creation
      title="Add a sub-task"
      about={`A step towards “${nameOf(parent)}”.`}
      create={() => api.createSubtask(parent.id, wording, end ? [end] : [])}
      onClose={onClose}
    >
      <WordingFields wording={wording} onChange={setWording} />
      <div class="stack tight">
        <Select
          label="What it furthers"
          value={end}
          onChange={setEnd}
          options={[{ id: "", name: "Nothing of its own" }, ...ENDS]}
        />
        <div class="flush">
          <Button look="quiet" disabled={task.busy || !wording.name.trim()} onClick={suggest}>
            Suggest one
          </Button>
        </div>
      </div>
      <Progress task={task} />
    </Creation>
  );
}
