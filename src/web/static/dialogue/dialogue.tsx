import "./dialogue.css";

import type { ComponentChildren } from "preact";
import { useEffect, useRef } from "preact/hooks";

import { type Turn, isRated } from "../api/dialogue";
import { briefSentences } from "../api/graph_brief";
import type { Session, Track } from "../api/session";
import { Button } from "../components/controls";
import { RichText } from "../components/rich_text";
import { Card } from "../components/surfaces";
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

/** What the dialogue is waiting to be told, when there is just one such thing. */
function nextStep(session: Session, entries: Entry[]) {
  const [latest, before] = turnsOf(entries).reverse();
  if (latest?.briefing_active) {
    return { label: "Finish the briefing", text: "ready", doing: "Writing up the case" };
  }
  if (latest && awaitsTest(session, latest, before)) {
    return { label: "Run the test", text: RUN_THE_TEST, doing: "Running the test" };
  }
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
  const { entries, pending, task, say, amend } = conversation;
  const stages = STAGES[session.track];
  const step = nextStep(session, entries);

  const log = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (pending || turnsOf(entries).length) log.current?.lastElementChild?.scrollIntoView();
  }, [entries.length, pending]);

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
              turn={entry.turn}
              quoted={entry.turn.verdict ? lastQuotation(entries.slice(0, index)) : ""}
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
        {step && !task.busy && (
          <div>
            <Button onClick={() => say(step.text, step.doing)}>{step.label}</Button>
          </div>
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
