import { useEffect, useState } from "preact/hooks";

import {
  AsyncMediation,
  type Invitation,
  LiveMediation,
  type Mediation,
  contributors,
  invitationsFor,
  partyBrief,
} from "../api/mediation";
import { type LocalGraph, listLocalGraphs, nameOfOwner } from "../api/identities";
import { Session, tabMemory } from "../api/session";
import { Button, Form, Select, TextArea, TextField } from "../components/controls";
import { RichText } from "../components/rich_text";
import { PastedText } from "../components/pasted_text";
import { Card, Notice } from "../components/surfaces";
import { Load, Progress, useReturns, useTask } from "../components/task";

const POLL_MS = 5000;
const OPENED = "velmora.mediations";

interface Opened {
  id: string;
  live: boolean;
}

/** The sessions that this tab has taken part in, by tag, newest first. */
export const opened = {
  of: (tag: string) => tabMemory.read<Record<string, Opened[]>>(OPENED)?.[tag] ?? [],
  add(tag: string, session: Opened) {
    const all = tabMemory.read<Record<string, Opened[]>>(OPENED) ?? {};
    const others = (all[tag] ?? []).filter(
      ({ id, live }) => id !== session.id || live !== session.live,
    );
    tabMemory.write(OPENED, { ...all, [tag]: [session, ...others] });
  },
};

export const mediationOf = (tag: string, { id, live }: Opened): Mediation =>
  live ? new LiveMediation(id, tag) : new AsyncMediation(id, tag);

export function WhoAreYou({ onChosen }: { onChosen: (tag: string) => void }) {
  const [tag, setTag] = useState("");
  return (
    <Card title="Who are you?" about="The tag by which the others know you in the organisation.">
      <Form onSubmit={() => onChosen(tag.trim())}>
        <TextField label="Your contributor tag" value={tag} onChange={setTag} required />
        <div>
          <Button look="primary" disabled={!tag.trim()}>
            Continue
          </Button>
        </div>
      </Form>
    </Card>
  );
}

function Invitations({ tag, onOpen }: { tag: string; onOpen: (session: Opened) => void }) {
  const task = useTask();
  const [invitations, setInvitations] = useState<Invitation[]>([]);
  useEffect(() => {
    const read = () => invitationsFor(tag).then(setInvitations, () => undefined);
    void read();
    const timer = setInterval(read, POLL_MS);
    return () => clearInterval(timer);
  }, [tag]);
  const answer = (id: string, join: boolean) =>
    task.run(join ? "Joining" : "Declining", async () => {
      const mediation = new LiveMediation(id, tag);
      if (!join) {
        await mediation.decline();
        setInvitations(invitations.filter((invitation) => invitation.id !== id));
        return "Declined.";
      }
      await mediation.join();
      onOpen({ id, live: true });
    });
  return (
    <Card title="Invitations" about="Mediations that others have asked you to join.">
      {invitations.length === 0 && <p class="muted">Nobody has invited you yet.</p>}
      <ul class="stack tight" aria-label="Invitations">
        {invitations.map(({ id, initiator }) => (
          <li class="row spread">
            <span>From {initiator}</span>
            <span class="row">
              <Button look="primary" onClick={() => answer(id, true)} disabled={task.busy}>
                Join
              </Button>
              <Button look="quiet" onClick={() => answer(id, false)} disabled={task.busy}>
                Decline
              </Button>
            </span>
          </li>
        ))}
      </ul>
      <Progress task={task} />
    </Card>
  );
}

interface Party {
  /** What names them in the mediation. */
  id: string;
  name: string;
}

/**
 * Each party by the name that they gave on this machine, or else by their tag, and each once: a
 * person with a graph here before the same name by another way. Never the one who invites.
 */
function partiesBesides(own: string, tags: string[], graphs: LocalGraph[]): Party[] {
  const named = tags.map((tag) => {
    const local = graphs.find(({ graph }) => graph === tag);
    return { id: tag, name: local ? nameOfOwner(local, graphs) : tag, here: Boolean(local) };
  });
  const seen = new Set([own]);
  return named
    .sort((one, other) => Number(other.here) - Number(one.here))
    .filter(({ id, name }) => id !== own && !seen.has(name) && Boolean(seen.add(name)))
    .map(({ id, name }) => ({ id, name }))
    .sort((one, other) => one.name.localeCompare(other.name));
}

async function partiesFor(own: string) {
  const [tags, graphs] = await Promise.all([contributors(), listLocalGraphs()]);
  return partiesBesides(own, tags, graphs);
}

/** Who the list of parties holds, as the service finds them. */
const WHO_TAKES_PART =
  "A person can be chosen once they have added a Leaf or tested a maxim in the organisation’s graph, or have a graph of their own on this computer.";

/** The other party of a live mediation is on this graph; one by checkpoint may be anywhere. */
function OtherParty(props: {
  parties: Party[];
  live: boolean;
  value: string;
  onChange: (other: string) => void;
}) {
  if (!props.live) {
    return (
      <TextField
        label="With"
        hint="The other party’s contributor tag, as they use it on their own installation, which need not be this one."
        value={props.value}
        onChange={props.onChange}
        required
      />
    );
  }
  if (!props.parties.length) {
    return (
      <Notice>
        Nobody else can take part yet. {WHO_TAKES_PART} Ask the other party to add a Leaf on the
        organisational track, then come back to this page. Someone on another installation takes
        part by checkpoint.
      </Notice>
    );
  }
  return (
    <Select
      label="With"
      hint={WHO_TAKES_PART}
      value={props.value}
      onChange={props.onChange}
      options={[{ id: "", name: "Choose the other party" }, ...props.parties]}
      required
    />
  );
}

function Invite({ tag, onOpen }: { tag: string; onOpen: (session: Opened) => void }) {
  const task = useTask();
  const [other, setOther] = useState("");
  const [summary, setSummary] = useState("");
  const [live, setLive] = useState("live");
  const returns = useReturns();
  const start = () =>
    task.run("Opening the mediation", async () => {
      const parties = { stakeholder_a: tag, stakeholder_b: other.trim(), case_summary: summary };
      const create = live === "live" ? LiveMediation.create : AsyncMediation.create;
      onOpen({ id: await create(parties), live: live === "live" });
    });
  return (
    <Load doing="Reading who can take part" load={() => partiesFor(tag)} again={returns}>
      {(parties) => (
        <Card title="Start a mediation">
          <Form onSubmit={start}>
            <Select
              label="How"
              hint="Live: both of you on this organisation's graph. By checkpoint: each on your own installation, handing a text back and forth."
              value={live}
              onChange={(how) => {
                setLive(how);
                // A name typed for a checkpoint need not be one that a live mediation can choose.
                if (how === "live" && !parties.some(({ id }) => id === other)) setOther("");
              }}
              options={[
                { id: "live", name: "Live" },
                { id: "async", name: "By checkpoint" },
              ]}
            />
            <OtherParty
              parties={parties}
              live={live === "live"}
              value={other}
              onChange={setOther}
            />
            <TextArea label="What it is about" value={summary} onChange={setSummary} rows={3} />
            <Progress task={task} />
            <div>
              <Button look="primary" disabled={task.busy || !other.trim()}>
                Invite
              </Button>
            </div>
          </Form>
        </Card>
      )}
    </Load>
  );
}

function Import({ tag, onOpen }: { tag: string; onOpen: (session: Opened) => void }) {
  const task = useTask();
  const [checkpoint, setCheckpoint] = useState("");
  const adopt = () =>
    task.run("Reading the checkpoint", async () => {
      const mediation = await AsyncMediation.adopt(tag, checkpoint);
      onOpen({ id: mediation.id, live: false });
    });
  return (
    <Card
      title="Carry on from a checkpoint"
      about="Paste the text that the other party sent you. Your first import accepts their invitation."
    >
      <Form onSubmit={adopt}>
        <PastedText label="Checkpoint" value={checkpoint} onChange={setCheckpoint} />
        <Progress task={task} />
        <div>
          <Button disabled={task.busy || !checkpoint.trim()}>Import</Button>
        </div>
      </Form>
    </Card>
  );
}

function Earlier({ tag, onOpen }: { tag: string; onOpen: (session: Opened) => void }) {
  const sessions = opened.of(tag);
  if (!sessions.length) return null;
  return (
    <Card title="Your mediations in this tab">
      <ul class="stack tight">
        {sessions.map((session) => (
          <li class="row spread">
            <span>
              {session.id}{" "}
              <span class="muted small">{session.live ? "live" : "by checkpoint"}</span>
            </span>
            <Button look="quiet" onClick={() => onOpen(session)}>
              Open
            </Button>
          </li>
        ))}
      </ul>
    </Card>
  );
}

/** What the model makes of the contributor's part of the shared graph, before they mediate. */
function PartyBrief({ tag }: { tag: string }) {
  const task = useTask();
  const [brief, setBrief] = useState<string>();
  const write = () =>
    task.run("Writing your brief", async () => {
      const session = await Session.open({ velmora_mode: "organization", contributor_tag: tag });
      setBrief(await partyBrief(session));
    });
  return (
    <Card
      title="Your party brief"
      about="Your commitments, recent positions and tensions in the shared graph, in neutral words and without scores: something to read, or print, before you mediate."
    >
      {brief !== undefined &&
        (brief ? <RichText text={brief} /> : <p class="muted">No brief was written.</p>)}
      <Progress task={task} />
      <div>
        <Button onClick={write} disabled={task.busy}>
          {brief === undefined ? "Write my brief" : "Write it again"}
        </Button>
      </div>
    </Card>
  );
}

/** What a contributor can start, join or carry on. */
export function Home({ tag, onOpen }: { tag: string; onOpen: (session: Opened) => void }) {
  const open = (session: Opened) => {
    opened.add(tag, session);
    onOpen(session);
  };
  return (
    <div class="mediation-layout">
      <div class="stack loose">
        <Invitations tag={tag} onOpen={open} />
        <Invite tag={tag} onOpen={open} />
      </div>
      <div class="stack loose">
        <Import tag={tag} onOpen={open} />
        <Earlier tag={tag} onOpen={open} />
        <PartyBrief tag={tag} />
      </div>
    </div>
  );
}
