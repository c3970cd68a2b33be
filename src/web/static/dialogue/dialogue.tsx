import "./dialogue.css";

import type { ComponentChildren } from "preact";
import { useEffect, useRef, useState } from "preact/hooks";

import { type Turn, dialogueState, isRated } from "../api/dialogue";
import { briefSentences } from "../api/graph_brief";
import type { Session, Track } from "../api/session";
import { Button } from "../components/controls";
import { sendUnsentFirst } from "../components/message_box";
import { RichText } from "../components/rich_text";
import { Card, Notice } from "../components/surfaces";
import { Answer } from "./answer";
import { Composer } from "./composer";
import { type Entry, RUN_THE_TEST, awaitsTest, turnsOf, useConversation } from "./conversation";

/** By phase. An organisation's briefing runs within the first. */
const STAGES: Record<Track, string[]> = {
  individual: ["Situation", "Maxim", "Test"],
  organization: ["Case", "Rule", "Test"],
};

function lastQuotation(entries: Entry[]) {
  const said = turnsOf(entries).map(({ response }) => response);
  const quoted = [...said.join("\n").matchAll(/["“]([^"“”\n]{20,})["”]/g)];
  return quoted.at(-1)?.[1] ?? "";
}

const Brief = ({ text }: { text: string }) => (
  <Card title="Where your graph stands">
    <RichText text={briefSentences(text)} />
  </Card>
);

/** Whether the latest answer confirmed a maxim or rule that waits for the go-ahead. */
function awaitingTest(session: Session, entries: Entry[]) {
  const [latest, before] = turnsOf(entries).reverse();
  return !!latest && awaitsTest(session, latest, before);
}

const TESTED: Record<Track, { title: string; label: string; runs: string }> = {
  individual: {
    title: "The maxim to be tested",
    label: "Test this maxim",
    runs: "tests it against the ends in your graph",
  },
  organization: {
    title: "The rule to be tested",
    label: "Test this rule",
    runs: "tests it against the ends of everyone it concerns",
  },
};

/**
 * How the service's answer goes on once a maxim or rule is confirmed, as though the test ran at
 * once or waited for a typed word. On this page it waits for the button, which says so itself.
 */
const GO_AHEAD = ["Testing it now.", "Type ‘yes’ to proceed."];

const beforeTheButton = (turn: Turn): Turn => ({
  ...turn,
  response: GO_AHEAD.reduce((said, promise) => said.replace(promise, ""), turn.response).trim(),
});

/** What the service holds for its test: the maxim or rule, or why it could not be read. */
type Awaited = { maxim: string; unread?: never } | { maxim?: never; unread: string };

/**
 * The maxim or rule that the service is about to test, whole, as the service keeps it: its own
 * question may quote it cut short. The test runs only when the person presses the button.
 */
function AwaitedTest(props: { session: Session; busy: boolean; onTest: () => void }) {
  const [awaited, setAwaited] = useState<Awaited | null>(null);
  const shown = useRef<HTMLDivElement>(null);
  useEffect(() => {
    dialogueState(props.session).then(
      ({ formal_maxim }) => setAwaited(formal_maxim ? { maxim: formal_maxim } : null),
      (error: unknown) =>
        setAwaited({ unread: error instanceof Error ? error.message : String(error) }),
    );
  }, []);
  useEffect(() => shown.current?.scrollIntoView({ block: "nearest" }), [awaited]);
  if (!awaited) return null;
  const { title, label, runs } = TESTED[props.session.track];
  return (
    <div ref={shown}>
      <Card title={title}>
        {awaited.maxim && <blockquote>{awaited.maxim}</blockquote>}
        <p>
          Nothing has been tested yet. Pressing “{label}” {runs}.
        </p>
        {awaited.unread && (
          <Notice tone="caution">It could not be shown here: {awaited.unread}</Notice>
        )}
        <div>
          <Button look="primary" onClick={props.onTest} disabled={props.busy}>
            {label}
          </Button>
        </div>
      </Card>
    </div>
  );
}

/** A verdict ends a test, whichever phase the dialogue goes on from. */
function stageOf(stages: string[], latest?: Turn) {
  if (latest && isRated(latest)) return stages.at(-1)!;
  return stages[(latest?.phase ?? 1) - 1] ?? "";
}

function Message(props: { from: "You" | "Velmora"; children: ComponentChildren }) {
  return (
    <article class={`message stack ${props.from === "You" ? "own" : ""}`} aria-label={props.from}>
      {props.children}
    </article>
  );
}

/** The moral dialogue on the session's track. Its children introduce it. */
export function Dialogue({ session, children }: { session: Session; children: ComponentChildren }) {
  const conversation = useConversation(session);
  const { entries, draft, setDraft, pending, task, say, amend } = conversation;
  const stages = STAGES[session.track];
  const briefing = turnsOf(entries).at(-1)?.briefing_active;
  const answered = turnsOf(entries).length;

  const log = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (pending || turnsOf(entries).length) log.current?.lastElementChild?.scrollIntoView();
  }, [entries.length, pending]);

  /** What is still in the box belongs to the case, and may have finished the briefing by itself. */
  const finishBriefing = () =>
    sendUnsentFirst([draft, setDraft], say, async (last) => {
      if (!last || last.briefing_active) await say("ready", "Writing up the case");
    });

  const awaiting = awaitingTest(session, entries);
  const latest = entries.findLastIndex(({ kind }) => kind === "answer");

  function show(entry: Entry, index: number) {
    switch (entry.kind) {
      case "note":
        return <p class="interlude muted small">{entry.text}</p>;
      case "said":
        return <Message from="You">{entry.text}</Message>;
      case "brief":
        return <Brief text={entry.text} />;
      case "answer":
        return (
          <Message from="Velmora">
            <Answer
              session={session}
              turn={awaiting && index === latest ? beforeTheButton(entry.turn) : entry.turn}
              quoted={entry.turn.verdict ? lastQuotation(entries.slice(0, index)) : ""}
              modelFailure={entry.modelFailure}
              again={awaiting && index === latest ? TESTED[session.track].label : undefined}
              onAmend={(turn) => amend(index, turn)}
            />
          </Message>
        );
    }
  }

  return (
    <div class="dialogue">
      <div class="stack loose">
        <header class="stack">{children}</header>
        <div ref={log} class="stack loose" role="log" aria-label="Conversation">
          {entries.map(show)}
          {pending && <Message from="You">{pending}</Message>}
        </div>
        {briefing && !task.busy && (
          <div>
            <Button onClick={finishBriefing}>Finish the briefing</Button>
          </div>
        )}
        {awaiting && (
          <AwaitedTest
            key={`${session.id}-${answered}`}
            session={session}
            busy={task.busy}
            onTest={() => void say(RUN_THE_TEST, "Running the test")}
          />
        )}
      </div>
      <Composer
        conversation={conversation}
        track={session.track}
        stages={stages}
        stage={stageOf(stages, turnsOf(entries).at(-1))}
      />
    </div>
  );
}
