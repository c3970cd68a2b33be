import { useState } from "preact/hooks";

import type { Administration } from "../api/groups";
import { Button } from "../components/controls";
import { Card } from "../components/surfaces";
import { AdminPanel, UnlockForm } from "./administration";
import { CreateForm, GroupList, JoinForm, type Member, MemberPanel } from "./membership";

/** Joining, leaving, creating and administering groups; `resumed` is this tab's membership. */
export function GroupDesk({ resumed }: { resumed?: Member }) {
  const [member, setMember] = useState(resumed);
  const [admin, setAdmin] = useState<Administration>();
  return (
    <>
      {member ? (
        <Card title="Your group">
          <MemberPanel member={member} onLeft={() => setMember(undefined)} />
        </Card>
      ) : (
        <Card title="Join a group">
          <JoinForm onJoined={setMember} />
        </Card>
      )}
      <Card title="Groups on this device" about="Graphs in which two people or more have written.">
        <GroupList />
      </Card>
      <Card title="Create a group">
        <CreateForm />
      </Card>
      {admin ? (
        <div class="stack loose">
          <p class="row">
            Administering <strong>{admin.group_name}</strong>
            <Button look="quiet" onClick={() => setAdmin(undefined)}>
              Lock
            </Button>
          </p>
          <AdminPanel admin={admin} />
        </div>
      ) : (
        <Card title="Administer a group">
          <UnlockForm onUnlocked={setAdmin} />
        </Card>
      )}
    </>
  );
}
