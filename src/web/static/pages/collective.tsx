import { Shell, mount } from "../components/page";

import { useState } from "preact/hooks";

import type { Administration } from "../api/groups";
import { Button } from "../components/controls";
import { Card } from "../components/surfaces";
import { Load } from "../components/task";
import { AdminPanel, UnlockForm } from "../groups/administration";
import {
  CreateForm,
  GroupList,
  JoinForm,
  type Member,
  MemberPanel,
  openMembership,
} from "../groups/membership";

function Groups({ resumed }: { resumed?: Member }) {
  const [member, setMember] = useState(resumed);
  const [admin, setAdmin] = useState<Administration>();
  return (
    <Shell title="Groups">
      <div class="stack loose">
        <header class="stack">
          <h1>Work in a group</h1>
          <p class="lead">
            A group shares one graph. Its members join with the invite code, and whoever holds the
            admin key looks after it.
          </p>
        </header>
        {member ? (
          <Card title="Your group">
            <MemberPanel member={member} onLeft={() => setMember(undefined)} />
          </Card>
        ) : (
          <Card title="Join a group">
            <JoinForm onJoined={setMember} />
          </Card>
        )}
        <Card
          title="Groups on this device"
          about="Graphs in which two people or more have written."
        >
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
      </div>
    </Shell>
  );
}

mount(
  <Load doing="Loading" load={() => openMembership()}>
    {(resumed) => <Groups resumed={resumed} />}
  </Load>,
);
