import { Shell, mount } from "../components/page";

import { useState } from "preact/hooks";

import { ABOUT_CALIBRATION, Calibration } from "../account/calibration";
import { Disclosure, KEY_CHECK, KeyFields, NO_KEY } from "../account/key_fields";
import { type KeyStatus, completeSetup, keyStatus, saveKey, setupStatus } from "../api/account";
import { type DemoAvailability, demoAvailability } from "../api/demos";
import { INDIVIDUAL, Session } from "../api/session";
import { Button, Form, TextField } from "../components/controls";
import { Card } from "../components/surfaces";
import { DemoSessionOffer } from "../demos/session_offer";
import { Load, Progress, useTask } from "../components/task";
import { PersonalGraphs } from "../identities/personal_graphs";

interface Newcomer {
  owner: string;
  status: KeyStatus;
  demos: DemoAvailability;
}

/** Nothing for a returning person, who has been sent on. */
async function meetNewcomer(): Promise<Newcomer | undefined> {
  const { needs_setup, name } = await setupStatus();
  if (!needs_setup) return void location.replace("/app");
  return { owner: name, status: await keyStatus(name), demos: await demoAvailability() };
}

function SetupForm({ owner, status, onDone }: Newcomer & { onDone: (session: Session) => void }) {
  const task = useTask();
  const [name, setName] = useState("");
  const [choice, setChoice] = useState(NO_KEY);

  async function createGraph() {
    await completeSetup(name);
    const session = await Session.open(INDIVIDUAL, { fresh: true });
    // The settings may name the graph's file and its person differently.
    if (choice.key && session.keyOwner !== owner) {
      await saveKey(session.keyOwner, choice);
      await session.renew();
    }
    onDone(session);
  }
  async function begin() {
    const checked = () => task.run("Checking the key", () => saveKey(owner, choice), KEY_CHECK);
    if (choice.key && !(await checked())) return;
    await task.run("Preparing your graph", createGraph);
  }

  return (
    <Form onSubmit={begin}>
      <TextField label="Your name" required value={name} onChange={setName} />
      {status.hasKey && !status.provider ? (
        <Disclosure recipient="the model provider that this installation pays" />
      ) : (
        <KeyFields
          choice={choice}
          onChange={setChoice}
          checking={task}
          optional={status.provider && `Leave it empty to keep your ${status.provider.name} key.`}
        />
      )}
      <Progress task={task} />
      <div>
        <Button look="primary" disabled={task.busy}>
          Begin
        </Button>
      </div>
    </Form>
  );
}

function Welcome(newcomer: Newcomer) {
  const [session, setSession] = useState<Session>();
  return (
    <div class="stack loose">
      <header class="stack">
        <h1>A place to think a hard choice through</h1>
        <p class="lead">
          Velmora keeps a graph of what you are committed to, and tests what you mean to do against
          it, in the manner of Kant’s ethics. A language model does the talking. The verdict is
          worked out here, from its ratings, and the decision stays yours.
        </p>
      </header>
      {session ? (
        <Card title="Calibrate your model, if you like" about={ABOUT_CALIBRATION}>
          <Calibration session={session}>
            <a class="button primary" href="/app">
              Continue to Velmora
            </a>
          </Calibration>
        </Card>
      ) : (
        <>
          <Card title="Before we begin">
            <SetupForm {...newcomer} onDone={setSession} />
          </Card>
          <Card title="Or watch it work first" about="A demonstration on a prepared graph.">
            <DemoSessionOffer availability={newcomer.demos} />
          </Card>
          <Card
            title="Graphs on this device"
            about="Several people can keep a graph of their own here. Copy one to start from it, or delete one that nobody needs."
          >
            <PersonalGraphs />
          </Card>
        </>
      )}
    </div>
  );
}

mount(
  <Shell title="Welcome">
    <Load doing="Starting" load={meetNewcomer}>
      {(newcomer) => newcomer && <Welcome {...newcomer} />}
    </Load>
  </Shell>,
);
