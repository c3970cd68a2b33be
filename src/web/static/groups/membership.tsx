import { useState } from "preact/hooks";

import { createGroup, groupGraph, joinGroup, leaveGroup, listGroups } from "../api/groups";
import { Session, tabMemory } from "../api/session";
import { Confirm } from "../components/confirm";
import { Button, Form, TextField } from "../components/controls";
import { Load, Progress, useTask } from "../components/task";
import { ShownOnce } from "./secret";

const MEMBERSHIP = "velmora.group";

interface Membership {
  group_name: string;
  contributor_tag: string;
}

/** The session of this tab's member on the group's own graph. */
export async function openMembership(membership = tabMemory.read<Membership>(MEMBERSHIP)) {
  if (!membership) return undefined;
  const identity = {
    velmora_mode: "organization" as const,
    contributor_tag: membership.contributor_tag,
    active_db: groupGraph(membership.group_name),
  };
  tabMemory.write(MEMBERSHIP, membership);
  return { ...membership, session: await Session.open(identity) };
}

export type Member = NonNullable<Awaited<ReturnType<typeof openMembership>>>;

export function GroupList() {
  return (
    <Load doing="Looking for groups" load={listGroups}>
      {(groups) =>
        groups.length ? (
          <ul class="stack tight">
            {groups.map(({ group, contributors }) => (
              <li>
                <strong>{group}</strong>{" "}
                <span class="muted">
                  {contributors.length} contributors: {contributors.join(", ")}
                </span>
              </li>
            ))}
          </ul>
        ) : (
          <p>No graph on this device has two contributors yet.</p>
        )
      }
    </Load>
  );
}

export function JoinForm({ onJoined }: { onJoined: (member: Member) => void }) {
  const task = useTask();
  const [name, setName] = useState("");
  const [tag, setTag] = useState("");
  const [code, setCode] = useState("");
  const join = () =>
    task.run("Joining", async () => {
      const { group_name } = await joinGroup(name, tag, code);
      onJoined((await openMembership({ group_name, contributor_tag: tag.trim() }))!);
    });
  return (
    <Form onSubmit={join}>
      <TextField label="Group" required value={name} onChange={setName} />
      <TextField
        label="Your contributor tag"
        hint="Your name in the group's graph. Use the same one each time."
        required
        value={tag}
        onChange={setTag}
      />
      <TextField label="Invite code" secret required value={code} onChange={setCode} />
      <Progress task={task} />
      <div>
        <Button look="primary" disabled={task.busy}>
          Join
        </Button>
      </div>
    </Form>
  );
}

export function CreateForm() {
  const task = useTask();
  const [name, setName] = useState("");
  const [tag, setTag] = useState("");
  const [code, setCode] = useState("");
  const [created, setCreated] = useState<{ group_name: string; admin_key: string }>();
  const create = () =>
    task.run("Creating the group", async () => {
      setCreated(await createGroup(name, tag, code));
      setCode("");
    });
  return (
    <Form onSubmit={create}>
      <TextField
        label="Group name"
        hint="Letters, digits and “_”; any other character becomes “_”."
        required
        value={name}
        onChange={setName}
      />
      <TextField label="Your contributor tag" required value={tag} onChange={setTag} />
      <TextField
        label="Invite code"
        hint="Give it to those who are to join."
        secret
        required
        value={code}
        onChange={setCode}
      />
      <Progress task={task} />
      {created && (
        <ShownOnce
          label={`The admin key of ${created.group_name}`}
          value={created.admin_key}
          warning="Keep it somewhere safe now. It is shown only this once and cannot be recovered: without it, nobody can administer or delete the group."
        />
      )}
      <div>
        <Button look="primary" disabled={task.busy}>
          Create
        </Button>
      </div>
    </Form>
  );
}

function LeaveDialog({
  member,
  onClose,
  onLeft,
}: {
  member: Member;
  onClose: () => void;
  onLeft: () => void;
}) {
  const leave = async () => {
    await leaveGroup(member.group_name, member.session);
    sessionStorage.removeItem(MEMBERSHIP);
    Session.forgetIdentity();
    onLeft();
  };
  return (
    <Confirm
      title={`Leave ${member.group_name}?`}
      keep="Stay"
      confirm="Leave the group"
      doing="Leaving"
      action={leave}
      onClose={onClose}
    >
      <p>
        Your commitments stay in the group’s graph, but they no longer count. You can join again
        with the invite code.
      </p>
    </Confirm>
  );
}

export function MemberPanel({ member, onLeft }: { member: Member; onLeft: () => void }) {
  const [asking, setAsking] = useState(false);
  return (
    <div class="stack">
      <p>
        You are in <strong>{member.group_name}</strong> as <strong>{member.contributor_tag}</strong>
        .
      </p>
      <div class="row">
        <a class="button primary" href="/moral">
          Open the group’s graph
        </a>
        <Button onClick={() => setAsking(true)}>Leave…</Button>
      </div>
      {asking && <LeaveDialog member={member} onClose={() => setAsking(false)} onLeft={onLeft} />}
    </div>
  );
}
