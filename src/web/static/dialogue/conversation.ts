import { useEffect, useState } from "preact/hooks";

import { onModelFailure } from "../api/client";
import { type Turn, resetDialogue, takeTurn } from "../api/dialogue";
import { type Session, browserMemory } from "../api/session";
import { useTask } from "../components/task";
import { assessedNothing } from "./verdict";

/** An answer keeps why the language model failed while it was made, which the answer may explain. */
export type Entry =
  | { kind: "said" | "brief" | "note"; text: string }
  | { kind: "answer"; turn: Turn; modelFailure?: string };

interface Saved {
  sessionId: string;
  entries: Entry[];
  draft: string;
}

/** What the test button says: once a maxim or rule is confirmed, any message starts its test. */
export const RUN_THE_TEST = "Run the test.";

const REOPENED: Entry = {
  kind: "note",
  text: "A new session has begun. Velmora keeps your graph, but no longer has the messages above.",
};

/** The answers since the service last began the dialogue anew. */
export function turnsOf(entries: Entry[]) {
  const current = entries.slice(entries.findLastIndex(({ kind }) => kind === "note") + 1);
  return current.flatMap((entry) => (entry.kind === "answer" ? [entry.turn] : []));
}

/** Whether this answer confirmed a maxim or rule, which only the next turn tests, or left one untested. */
export function awaitsTest({ track }: Session, turn: Turn, before?: Turn) {
  if (track === "organization") return turn.org_phase3_ready;
  if (turn.phase !== 3) return false;
  return assessedNothing(turn) || (turn.verdict == null && before?.phase === 2);
}

const opening = ({ brief }: Session): Entry[] => (brief ? [{ kind: "brief", text: brief }] : []);

/** Says so in the transcript when the service has replaced the session that it belongs to. */
function inSession(saved: Saved, session: Session): Saved {
  if (saved.sessionId === session.id) return saved;
  const spoke = saved.entries.some(({ kind }) => kind === "said");
  const entries = [...(spoke ? [...saved.entries, REOPENED] : []), ...opening(session)];
  return { ...saved, sessionId: session.id, entries };
}

/** The transcript and the unsent message, which outlast a reload and a visit to another page. */
const DRAFT_OFFERED = "velmora-draft-offered";

/** Puts `text` into the composer of the session's moral dialogue, for the person to send. */
export function offerDraft(session: Session, text: string) {
  const key = conversationKey(session);
  const saved = browserMemory.read<Saved>(key);
  browserMemory.write(key, { sessionId: session.id, entries: [], ...saved, draft: text });
  dispatchEvent(new CustomEvent(DRAFT_OFFERED, { detail: text }));
}

const conversationKey = (session: Session) =>
  `velmora.conversation.${session.track}.${session.identity.contributor_tag}`;

export function useConversation(session: Session) {
  const key = conversationKey(session);
  const task = useTask();
  const [pending, setPending] = useState<string>();
  const [saved, setSaved] = useState(
    () => browserMemory.read<Saved>(key) ?? { sessionId: "", entries: [], draft: "" },
  );
  const { entries, draft } = inSession(saved, session);

  function change(changes: (before: Saved) => Partial<Saved>) {
    setSaved((stored) => {
      const before = inSession(stored, session);
      const after = { ...before, ...changes(before) };
      browserMemory.write(key, after);
      return after;
    });
  }

  useEffect(() => {
    const take = (event: Event) => change(() => ({ draft: (event as CustomEvent<string>).detail }));
    addEventListener(DRAFT_OFFERED, take);
    return () => removeEventListener(DRAFT_OFFERED, take);
  }, []);

  async function exchange(text: string, shown: Entry[]) {
    let modelFailure: string | undefined;
    const stopListening = onModelFailure((line) => void (modelFailure = line));
    const turn = await takeTurn(session, text).finally(() => {
      stopListening();
      setPending(undefined);
    });
    change(({ entries, draft }) => ({
      entries: [...entries, ...shown, { kind: "answer", turn, modelFailure }],
      draft: draft.trim() === text ? "" : draft,
    }));
    return turn;
  }

  /**
   * Only what the person wrote, or a button they pressed, is ever sent. Resolves to the answer, or
   * to nothing when the turn failed.
   */
  async function say(text: string, doing = "Velmora is thinking") {
    let answer: Turn | undefined;
    await task.run(
      doing,
      async () => {
        setPending(text);
        answer = await exchange(text, [{ kind: "said", text }]);
      },
      { explainsModelFailure: () => !!answer && assessedNothing(answer) },
    );
    return answer;
  }

  const startOver = () =>
    task.run("Starting over", async () => {
      await resetDialogue(session);
      change(() => ({ entries: [] }));
    });

  return {
    entries,
    /** It stays until its turn has been answered, so that a failure loses nothing. */
    draft,
    setDraft: (draft: string) => change(() => ({ draft })),
    /** The message that is waiting for its answer. */
    pending,
    task,
    say,
    startOver,
    /** Replaces the answer at this place in `entries`. */
    amend: (index: number, turn: Turn) =>
      change(({ entries }) => ({ entries: entries.with(index, { kind: "answer", turn }) })),
  };
}

export type Conversation = ReturnType<typeof useConversation>;
