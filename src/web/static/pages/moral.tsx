import { Shell, mount } from "../components/page";

import { useEffect, useState } from "preact/hooks";

import { KEY_CHECK, KeyFields, NO_KEY } from "../account/key_fields";
import { contributorHasKey, saveKey } from "../api/account";
import { Session } from "../api/session";
import { Button, Checkbox, Form, TextField } from "../components/controls";
import { Card } from "../components/surfaces";
import { Load, Progress, useTask } from "../components/task";
import { TeamDecide } from "../decide/team";
import { Dialogue } from "../dialogue/dialogue";
import { ExploreTab } from "../seeding/explore_tab";

function Entrance({ onEnter }: { onEnter: (session: Session) => void }) {
  const task = useTask();
  const [tag, setTag] = useState("");
  const [authority, setAuthority] = useState(false);
  const [choice, setChoice] = useState(NO_KEY);
  const contributor_tag = tag.trim();

  async function secureKey() {
    if (!contributor_tag) throw new Error("Enter the tag by which the others know you.");
    if (choice.key) return saveKey(contributor_tag, choice);
    if (await contributorHasKey(contributor_tag)) return;
    throw new Error(`No key is saved for “${contributor_tag}”. Enter one above.`);
  }
  async function open() {
    const identity = { contributor_tag, is_public_authority: authority };
    onEnter(await Session.open({ velmora_mode: "organization", ...identity }, { fresh: true }));
  }
  const enter = async () =>
    (await task.run("Checking the key", secureKey, KEY_CHECK)) &&
    task.run("Opening the shared graph", open);

  return (
    <Form onSubmit={enter}>
      <TextField
        label="Contributor tag"
        hint="Your name in the shared graph. Use the same one each time."
        required
        value={tag}
        onChange={setTag}
      />
      <Checkbox label="I act as a public authority" checked={authority} onChange={setAuthority} />
      <KeyFields
        choice={choice}
        onChange={setChoice}
        checking={task}
        optional="Leave it empty if this tag has a key already, or to use the key saved on this machine’s first page."
      />
      <Progress task={task} />
      <div>
        <Button look="primary" disabled={task.busy}>
          Enter
        </Button>
      </div>
    </Form>
  );
}

function Introduction() {
  return (
    <>
      <h1>Can everyone live with this rule?</h1>
      <p class="lead">
        Velmora takes down the case, helps you state the rule that you propose, and tests what it
        would do to the freedom of each party in the shared graph.
      </p>
    </>
  );
}

/** The part of the page that the address names. */
function useHash() {
  const [hash, setHash] = useState(location.hash);
  useEffect(() => addEventListener("hashchange", () => setHash(location.hash)), []);
  return hash;
}

function Deliberation({ resumed }: { resumed?: Session }) {
  const [session, setSession] = useState(resumed);
  const hash = useHash();
  const deciding = hash === "#decide";
  const leaving = useTask();
  const leave = () =>
    leaving.run("Closing the session", async () => {
      await session?.close();
      Session.forgetIdentity();
      setSession(undefined);
    });
  const view = hash === "#explore" ? "Explorer" : deciding ? "Decide" : "Test";
  // Once opened, the Explorer and Decide stay, so that what was said and typed in them is kept.
  const [opened, setOpened] = useState<string[]>([]);
  useEffect(
    () => setOpened((before) => (before.includes(view) ? before : [...before, view])),
    [view],
  );
  const kept = (shown: string) => view === shown || opened.includes(shown);
  return session ? (
    <Shell title={view} track="organization" wide={deciding}>
      {kept("Explorer") && (
        <div hidden={view !== "Explorer"}>
          <ExploreTab session={session} shown={view === "Explorer"} />
        </div>
      )}
      {kept("Decide") && (
        <div class="stack loose" hidden={!deciding}>
          <header class="stack tight">
            <h1>Which option is fair to everyone?</h1>
            <p class="lead">
              Each option is tested against the freedom of every party in the shared graph.
            </p>
          </header>
          <TeamDecide session={session} />
        </div>
      )}
      <div hidden={view !== "Test"}>
        <Dialogue session={session}>
          <Introduction />
          <p class="row muted">
            Speaking as {session.identity.contributor_tag}
            <Button look="quiet" onClick={leave} disabled={leaving.busy}>
              Change contributor
            </Button>
          </p>
          <Progress task={leaving} />
        </Dialogue>
      </div>
    </Shell>
  ) : (
    <Shell title="Organisation">
      <div class="stack loose">
        <header class="stack">
          <Introduction />
        </header>
        <Card title="Who is speaking?">
          <Entrance onEnter={setSession} />
        </Card>
        <p class="row">
          <a href="/collective-login">Join, create or administer a group</a>
          <a href="/app">Back to your own graph</a>
        </p>
      </div>
    </Shell>
  );
}

async function resume() {
  const identity = Session.lastIdentity();
  return identity.velmora_mode === "organization" ? Session.open(identity) : undefined;
}

mount(
  <Load doing="Opening the shared graph" load={resume}>
    {(resumed) => <Deliberation resumed={resumed} />}
  </Load>,
);
