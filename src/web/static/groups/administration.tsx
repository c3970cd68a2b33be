import "./groups.css";

import { useState } from "preact/hooks";

import { Administration, type Roster } from "../api/groups";
import { Confirm } from "../components/confirm";
import { Button, Form, TextField } from "../components/controls";
import { Badge, Card, Dialog } from "../components/surfaces";
import { Load, Progress, useTask } from "../components/task";
import { ShownOnce } from "./secret";

type LiveRoster = Extract<Roster, { status?: undefined }>;

export function UnlockForm({ onUnlocked }: { onUnlocked: (admin: Administration) => void }) {
  const task = useTask();
  const [name, setName] = useState("");
  const [key, setKey] = useState("");
  const unlock = () =>
    task.run("Checking the key", async () => onUnlocked(await Administration.unlock(name, key)));
  return (
    <Form onSubmit={unlock}>
      <TextField label="Group" required value={name} onChange={setName} />
      <TextField label="Admin key" secret required value={key} onChange={setKey} />
      <Progress task={task} />
      <div>
        <Button look="primary" disabled={task.busy}>
          Unlock
        </Button>
      </div>
    </Form>
  );
}

function RemoveDialog(props: {
  admin: Administration;
  tag: string;
  onClose: () => void;
  onDone: () => void;
}) {
  const task = useTask();
  const [reason, setReason] = useState("");
  const remove = () =>
    task.run("Removing", async () => {
      await props.admin.removeMember(props.tag, reason);
      props.onDone();
    });
  return (
    <Dialog title={`Remove ${props.tag}?`} onClose={props.onClose}>
      <Form onSubmit={remove}>
        <p>
          Their commitments stay in the graph but stop counting, and they are told at their next
          session. They can join again with the invite code.
        </p>
        <TextField label="Reason (optional)" value={reason} onChange={setReason} />
        <Progress task={task} />
        <div class="row">
          <Button onClick={props.onClose}>Cancel</Button>
          <Button look="danger" disabled={task.busy}>
            Remove
          </Button>
        </div>
      </Form>
    </Dialog>
  );
}

function Members({
  admin,
  roster,
  reload,
}: {
  admin: Administration;
  roster: LiveRoster;
  reload: () => void;
}) {
  const [removing, setRemoving] = useState<string>();
  const removed = roster.removed_members;
  const tags = [...new Set([roster.admin_tag, ...roster.contributors, ...Object.keys(removed)])];
  const standing = (tag: string) => {
    if (tag === roster.admin_tag) return <Badge tone="good">admin</Badge>;
    const removal = removed[tag];
    if (!removal) return <Badge>member</Badge>;
    return (
      <>
        <Badge tone="caution">{removal.self_removed ? "left" : "removed"}</Badge>
        {removal.reason && <span class="reason muted small">{removal.reason}</span>}
      </>
    );
  };
  return (
    <>
      <table class="roster">
        <thead>
          <tr>
            <th scope="col">Contributor</th>
            <th scope="col">Standing</th>
            <th scope="col">
              <span class="visually-hidden">Actions</span>
            </th>
          </tr>
        </thead>
        <tbody>
          {tags.map((tag) => (
            <tr>
              <td>{tag}</td>
              <td>{standing(tag)}</td>
              <td>
                {tag !== roster.admin_tag && !removed[tag] && (
                  <Button look="quiet" label={`Remove ${tag}`} onClick={() => setRemoving(tag)}>
                    Remove…
                  </Button>
                )}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      {removing && (
        <RemoveDialog
          admin={admin}
          tag={removing}
          onClose={() => setRemoving(undefined)}
          onDone={() => (setRemoving(undefined), reload())}
        />
      )}
    </>
  );
}

function ReassignForm({ admin, onDone }: { admin: Administration; onDone: () => void }) {
  const task = useTask();
  const [oldTag, setOldTag] = useState("");
  const [newTag, setNewTag] = useState("");
  const reassign = () =>
    task.run("Rewriting", async () => {
      const { old_tag, new_tag } = await admin.reassignTag(oldTag, newTag);
      onDone();
      return `The commitments of ${old_tag} are now under ${new_tag}.`;
    });
  return (
    <Form onSubmit={reassign}>
      <TextField label="Old tag" required value={oldTag} onChange={setOldTag} />
      <TextField label="New tag" required value={newTag} onChange={setNewTag} />
      <Progress task={task} />
      <div>
        <Button disabled={task.busy}>Rewrite the tag</Button>
      </div>
    </Form>
  );
}

function InviteRenewal({ admin }: { admin: Administration }) {
  const task = useTask();
  const [code, setCode] = useState("");
  const renew = () => task.run("Renewing", async () => setCode(await admin.rotateInvite()));
  return (
    <div class="stack">
      <p>The old code stops working at once. Those who have joined stay members.</p>
      <Progress task={task} />
      {code && (
        <ShownOnce
          label="The new invite code"
          value={code}
          warning="It is shown only this once. Pass it on to those who are to join."
        />
      )}
      <div>
        <Button onClick={renew} disabled={task.busy}>
          Renew the invite code
        </Button>
      </div>
    </div>
  );
}

function DeleteDialog(props: {
  admin: Administration;
  onClose: () => void;
  onDone: (files: number) => void;
}) {
  const remove = async () => props.onDone((await props.admin.deleteGroup()).files_archived);
  return (
    <Confirm
      title={`Delete ${props.admin.group_name}?`}
      keep="Keep it"
      confirm="Delete the group"
      doing="Deleting"
      action={remove}
      onClose={props.onClose}
    >
      <p>
        The group’s graph and its files are moved into the archive, and nobody can use the group or
        its name again.
      </p>
    </Confirm>
  );
}

function deletedOn(roster: Extract<Roster, { status: "deleted" }>) {
  const when = roster.deleted_at && new Date(roster.deleted_at * 1000).toLocaleString();
  return when
    ? `${roster.group_name} was deleted on ${when}.`
    : `${roster.group_name} was deleted.`;
}

/** Everything that the admin key allows, on one group. */
export function AdminPanel({ admin }: { admin: Administration }) {
  const [deleting, setDeleting] = useState(false);
  const [archived, setArchived] = useState<number>();
  return (
    <Load key={archived} doing="Reading the roster" load={() => admin.roster()}>
      {(roster, reload) =>
        roster.status === "deleted" ? (
          <Card title={roster.group_name}>
            <p role="status">
              {deletedOn(roster)}
              {archived !== undefined && ` ${archived} files were archived.`}
            </p>
          </Card>
        ) : (
          <>
            <Card title={`Members of ${roster.group_name}`}>
              <Members admin={admin} roster={roster} reload={reload} />
            </Card>
            <Card
              title="Rewrite a tag"
              about="For a tag that was mistyped, or that one person used beside another."
            >
              <ReassignForm admin={admin} onDone={reload} />
            </Card>
            <Card title="Invite code">
              <InviteRenewal admin={admin} />
            </Card>
            <Card title="Delete the group">
              <div>
                <Button look="danger" onClick={() => setDeleting(true)}>
                  Delete the group…
                </Button>
              </div>
              {deleting && (
                <DeleteDialog
                  admin={admin}
                  onClose={() => setDeleting(false)}
                  onDone={(files) => (setDeleting(false), setArchived(files))}
                />
              )}
            </Card>
          </>
        )
      }
    </Load>
  );
}
