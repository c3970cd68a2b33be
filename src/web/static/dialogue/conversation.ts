import { useState } from "preact/hooks";

import { type Turn, resetDialogue, takeTurn } from "../api/dialogue";
import { type Session, tabMemory } from "../api/session";
import { useTask } from "../components/task";

export type Entry =
  | { kind: "said" | "brief" | "note"; text: string }
  | { kind: "answer"; turn: Turn };

interface Saved {
  sessionId: string;
  entries: Entry[];
  draft: string;
}

/** Whatever is said once a maxim or rule is confirmed starts its test. */
export const RUN_THE_TEST = "Run the test.";

const REOPENED: Entry = {
  kind: "note",
  text: "A new session has begun. Velmora keeps your graph, but no longer has the messages above.",
};

const opening = ({ brief }: Session): Entry[] => (brief ? [{ kind: "brief", text: brief }] : []);

/** Says so in the transcript when the service has replaced the session that it belongs to. */
function inSession(saved: Saved, session: Session): Saved {
  if (saved.sessionId === session.id) return saved;
  const spoke = saved.entries.some(({ kind }) => kind === "said");
  const entries = [...(spoke ? [...saved.entries, REOPENED] : []), ...opening(session)];
  return { ...saved, sessionId: session.id, entries };
}

/** The transcript and the unsent message, which outlast a reload and a visit to another page. */
export function useConversation(session: Session) {
  const key = `velmora.conversation.${session.track}.${session.identity.contributor_tag}`;
  const task = useTask();
  const [pending, setPending] = useState<string>();
  const [saved, setSaved] = useState(
    () => tabMemory.read<Saved>(key) ?? { sessionId: "", entries: [], draft: "" },
  );

  function change(changes: (before: Saved) => Partial<Saved>) {
    setSaved((stored) => {
      const before = inSession(stored, session);
      const after = { ...before, ...changes(before) };
      tabMemory.write(key, after);
      return after;
    });
  }

  async function exchange(text: string, shown: Entry[]) {
    const turn = await takeTurn(session, text).finally(() => setPending(undefined));
    change(({ entries, draft }) => ({
      entries: [...entries, ...shown, { kind: "answer", turn }],
      draft: draft.trim() === text ? "" : draft,
    }));
    return turn;
  }

  async function say(text: string, doing = "Velmora is thinking") {
    let ruleIsReady = false;
    await task.run(doing, async () => {
      setPending(text);
      ruleIsReady = (await exchange(text, [{ kind: "said", text }])).org_phase3_ready;
    });
    if (!ruleIsReady) return;
    await task.run("Testing the rule", async () => void (await exchange(RUN_THE_TEST, [])));
  }

  const startOver = () =>
    task.run("Starting over", async () => {
      await resetDialogue(session);
      change(() => ({ entries: [] }));
    });

  const { entries, draft } = inSession(saved, session);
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
