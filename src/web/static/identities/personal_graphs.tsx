import { useState } from "preact/hooks";

import { deleteIdentity, duplicateGraph, listPersonalGraphs } from "../api/identities";
import { Confirm } from "../components/confirm";
import { Button, Form, TextField } from "../components/controls";
import { Dialog } from "../components/surfaces";
import { Load, Progress, useTask } from "../components/task";

type Done = (said: string) => Promise<unknown>;

/** A dialog about one graph, which says what it did through `onDone`. */
interface AboutOne {
  name: string;
  onClose: () => void;
  onDone: Done;
}

function CopyDialog({ name, onClose, onDone }: AboutOne) {
  const task = useTask();
  const [copy, setCopy] = useState(`${name} copy`);
  const duplicate = () =>
    task.run("Copying", async () => {
      const { new_name } = await duplicateGraph(name, copy);
      await onDone(`${name} was copied to ${new_name}.`);
    });
  return (
    <Dialog title={`Copy ${name}`} onClose={onClose}>
      <Form onSubmit={duplicate}>
        <p>
          The copy takes the graph, the personal context and the calibration along. The ledger, the
          conversations and the provider key stay with {name}.
        </p>
        <TextField label="Name of the copy" required value={copy} onChange={setCopy} />
        <Progress task={task} />
        <div class="row">
          <Button onClick={onClose}>Cancel</Button>
          <Button look="primary" disabled={task.busy}>
            Copy
          </Button>
        </div>
      </Form>
    </Dialog>
  );
}

function DeleteDialog({ name, onClose, onDone }: AboutOne) {
  const remove = async () => {
    const { files_removed } = await deleteIdentity(name);
    await onDone(`${name} was deleted, with ${files_removed} files.`);
  };
  return (
    <Confirm
      title={`Delete ${name}?`}
      keep="Keep it"
      confirm="Delete for good"
      doing="Deleting"
      action={remove}
      onClose={onClose}
    >
      <p>
        The graph of {name} and every file kept beside it, the ledger, the conversations and the
        provider key included, will be gone for good. Nothing is archived.
      </p>
    </Confirm>
  );
}

type Asking = { name: string; action: "copy" | "delete" };

function GraphList({ graphs, reload }: { graphs: string[]; reload: () => Promise<boolean> }) {
  const [asking, setAsking] = useState<Asking>();
  const [said, setSaid] = useState("");
  const close = () => setAsking(undefined);
  const done: Done = async (news) => {
    close();
    setSaid(news);
    await reload();
  };
  return (
    <>
      {said && (
        <p role="status" class="muted">
          {said}
        </p>
      )}
      {graphs.length ? (
        <table>
          <thead>
            <tr>
              <th scope="col">Graph</th>
              <th scope="col">
                <span class="visually-hidden">Actions</span>
              </th>
            </tr>
          </thead>
          <tbody>
            {graphs.map((name) => (
              <tr>
                <td class="name">{name}</td>
                <td>
                  <div class="row">
                    <a class="button quiet" href={`/tree?${new URLSearchParams({ graph: name })}`}>
                      Tree<span class="visually-hidden"> of {name}</span>
                    </a>
                    <Button
                      look="quiet"
                      label={`Copy ${name}`}
                      onClick={() => setAsking({ name, action: "copy" })}
                    >
                      Copy…
                    </Button>
                    <Button
                      look="quiet"
                      label={`Delete ${name}`}
                      onClick={() => setAsking({ name, action: "delete" })}
                    >
                      Delete…
                    </Button>
                  </div>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      ) : (
        <p>No personal graph is kept on this device yet.</p>
      )}
      {asking?.action === "copy" && <CopyDialog name={asking.name} onClose={close} onDone={done} />}
      {asking?.action === "delete" && (
        <DeleteDialog name={asking.name} onClose={close} onDone={done} />
      )}
    </>
  );
}

/** The graphs of everyone who uses this device, each of which can be copied or deleted. */
export function PersonalGraphs() {
  return (
    <Load doing="Looking for graphs" load={listPersonalGraphs}>
      {(graphs, reload) => <GraphList graphs={graphs} reload={reload} />}
    </Load>
  );
}
