import { useState } from "preact/hooks";

import * as account from "../api/account";
import * as reflect from "../api/reflect";
import { type Session, browserMemory, isDemonstration } from "../api/session";
import { Confirm } from "../components/confirm";
import { Button, Checkbox, Form, TextArea, TextField } from "../components/controls";
import { RichText } from "../components/rich_text";
import { Card } from "../components/surfaces";
import { Load, Progress, type Task, useTask } from "../components/task";
import { ABOUT_RECORDING, Recording } from "../help/recording";
import { ABOUT_CALIBRATION, Calibration } from "./calibration";
import { KEY_CHECK, KeyFields, NO_KEY } from "./key_fields";

interface WithSession {
  session: Session;
}

function Submit({ task, children }: { task: Task; children: string }) {
  return (
    <>
      <Progress task={task} />
      <div>
        <Button disabled={task.busy}>{children}</Button>
      </div>
    </>
  );
}

/** Blanks, and characters that take no room, leave a field that looks empty. */
const VISIBLE = /[^\p{White_Space}\p{Default_Ignorable_Code_Point}\p{Cc}]/u;

function NameForm({ stored }: { stored: string }) {
  const task = useTask();
  const [name, setName] = useState(stored);
  const save = () =>
    task.run("Saving", async () => {
      if (!VISIBLE.test(name)) {
        throw new Error("A name needs a letter that can be seen. Type your name, then save it.");
      }
      const saved = await account.rename(name);
      setName(saved.name);
      return "Name saved.";
    });
  return (
    <Form onSubmit={save}>
      <TextField label="Your name" required value={name} onChange={setName} />
      <Submit task={task}>Save name</Submit>
    </Form>
  );
}

interface KeyFormProps extends WithSession {
  status: account.KeyStatus;
  onSaved: () => Promise<unknown>;
}

function KeyForm({ session, status, onSaved }: KeyFormProps) {
  const task = useTask();
  const [choice, setChoice] = useState({ ...NO_KEY, model: status.model });
  const save = () =>
    task.run(
      "Checking the key",
      async () => {
        await account.saveKey(session.keyOwner, choice);
        await session.renew();
        await onSaved();
        setChoice({ ...choice, key: "" });
        return "Key saved. A new session has started with it.";
      },
      KEY_CHECK,
    );
  if (status.hasKey && !status.provider) return <p>This installation pays, so you need no key.</p>;
  // A demonstration has no key of its own: the person's pays for it, and is the one saved here.
  const yours = isDemonstration(session.identity)
    ? "Your own key pays for the demonstration. "
    : "";
  return (
    <Form onSubmit={save}>
      <p>
        {status.provider
          ? `${yours}You are using ${status.provider.name}’s ${status.model || "Gemini"}. To change the model, enter the key again.`
          : "No key is saved, so no model can answer you yet."}
      </p>
      <KeyFields choice={choice} onChange={setChoice} checking={task} />
      <Submit task={task}>Save key</Submit>
    </Form>
  );
}

function calibrationNews({ reason, last_date, last_result }: account.CalibrationStatus) {
  return {
    first_run: "It has not been run yet.",
    corrupt_state: "The record of the last run cannot be read.",
    llm_mismatch: `The last run, on ${last_date}, was with another provider.`,
    current: `The last run, on ${last_date}, ${last_result ? "passed" : "did not pass"}.`,
  }[reason];
}

function ContextForm({ session, stored }: WithSession & { stored: string }) {
  const task = useTask();
  const [content, setContent] = useState(stored);
  const save = () =>
    task.run("Saving", () => account.saveContext(session, content).then(() => "Context saved."));
  return (
    <Form onSubmit={save}>
      <TextArea label="About you" rows={5} value={content} onChange={setContent} />
      <Submit task={task}>Save context</Submit>
    </Form>
  );
}

/** Each entry is a rule, a date and a text. */
function Ledger({ content }: { content: string }) {
  const entries = content.split(/^---\n(?=\d{4}-\d\d-\d\d$)/m).filter((entry) => entry.trim());
  if (!entries.length) return <p>Nothing yet. After a verdict, Velmora offers you an entry.</p>;
  return (
    <>
      {entries.reverse().map((entry) => {
        const [, date, text = ""] = entry.match(/^(\d{4}-\d\d-\d\d)?(.*)$/s)!;
        return (
          <div class="stack tight">
            <time class="eyebrow">{date}</time>
            <RichText text={text} />
          </div>
        );
      })}
    </>
  );
}

type CheckinPreferences = Awaited<ReturnType<typeof reflect.checkinPreferences>>;

function CheckinForm({ session, stored }: WithSession & { stored: CheckinPreferences }) {
  const task = useTask();
  const [preferences, setPreferences] = useState(stored);
  const change = (next: CheckinPreferences, save: () => Promise<unknown>) =>
    task.run("Saving", async () => {
      await save();
      setPreferences(next);
    });
  return (
    <div class="stack">
      <Checkbox
        label="Ask me each month whether I have finished any Leaves"
        checked={!preferences.checkin_opt_out}
        onChange={(ask) =>
          void change({ ...preferences, checkin_opt_out: !ask }, () =>
            reflect.setCheckinOptOut(session, !ask),
          )
        }
      />
      <Checkbox
        label="Every third month, also ask whether I have let any go"
        checked={preferences.abandonment_consent === true}
        onChange={(consent) =>
          void change({ ...preferences, abandonment_consent: consent }, () =>
            reflect.answerConsent(session, consent),
          )
        }
      />
      <Progress task={task} />
    </div>
  );
}

function offerDownload(file: File) {
  const href = URL.createObjectURL(file);
  Object.assign(document.createElement("a"), { href, download: file.name }).click();
  // The browser reads it some time after the click.
  setTimeout(() => URL.revokeObjectURL(href), 60_000);
}

function DeleteDialog({ session, onClose }: WithSession & { onClose: () => void }) {
  async function remove() {
    await account.deleteGraph(session);
    sessionStorage.clear();
    browserMemory.forgetAll();
    location.assign("/");
  }
  return (
    <Confirm
      title="Delete your graph?"
      keep="Keep it"
      confirm="Delete for good"
      doing="Deleting"
      action={remove}
      onClose={onClose}
    >
      <p>
        Your name, Branches, Leaves and past verdicts will be gone for good. Your personal context,
        your ledger and your key stay on this machine.
      </p>
    </Confirm>
  );
}

/** Where the backup went, and how it is brought back. */
function backupNews(file: File, session: Session) {
  const [, folder, name] = session.graphFile.match(/^(.*)\/([^/]*)$/) ?? [
    "",
    ".",
    session.graphFile,
  ];
  return (
    `Your browser saved the backup as “${file.name}”, in its downloads folder. To restore it, ` +
    `stop the service, copy the file into ${folder} under the name “${name}” in place of the ` +
    `graph there, and start the service again.`
  );
}

function GraphFile({ session }: WithSession) {
  const task = useTask();
  const [asking, setAsking] = useState(false);
  const backUp = () =>
    task.run("Copying your graph", async () => {
      const file = await account.fetchBackup(session);
      offerDownload(file);
      return backupNews(file, session);
    });
  return (
    <>
      <Progress task={task} />
      <div class="row">
        <Button onClick={backUp} disabled={task.busy}>
          Download a backup
        </Button>
        <Button look="danger" onClick={() => setAsking(true)}>
          Delete my graph…
        </Button>
      </div>
      {asking && <DeleteDialog session={session} onClose={() => setAsking(false)} />}
    </>
  );
}

export function Settings({ session, status, onSaved }: KeyFormProps) {
  return (
    <div class="stack loose">
      <h1>Settings</h1>
      <Card title="Name">
        <Load doing="Loading" load={account.setupStatus}>
          {({ name }) => <NameForm stored={name} />}
        </Load>
      </Card>
      <Card title="Key and model">
        <KeyForm session={session} status={status} onSaved={onSaved} />
      </Card>
      <Card title="Calibration" about={ABOUT_CALIBRATION}>
        <Load
          key={status.provider?.id}
          doing="Loading"
          load={() => account.calibrationStatus(session)}
        >
          {(last, reload) => (
            <>
              <p>{calibrationNews(last)}</p>
              <Calibration
                session={session}
                onRun={reload}
                remedy="enter the key again above with another model"
              />
            </>
          )}
        </Load>
      </Card>
      <Card title="Personal context" about="What Velmora should bear in mind when it counsels you.">
        <Load doing="Loading" load={() => account.readContext(session)}>
          {(stored) => <ContextForm session={session} stored={stored} />}
        </Load>
      </Card>
      <Card title="Ledger" about="The insights that you chose to keep, the latest first.">
        <Load doing="Loading" load={() => account.readLedger(session)}>
          {(content) => <Ledger content={content} />}
        </Load>
      </Card>
      <Card title="Conversations with Merovan" about={ABOUT_RECORDING}>
        <Recording session={session} />
      </Card>
      <Card title="Check-ins" about="A short question in the Build tab about your active Leaves.">
        <Load doing="Loading" load={() => reflect.checkinPreferences(session)}>
          {(stored) => <CheckinForm session={session} stored={stored} />}
        </Load>
      </Card>
      <Card
        title="Your graph"
        about="A backup holds the graph, without your context, ledger or key."
      >
        <GraphFile session={session} />
      </Card>
    </div>
  );
}
