/** Reflect and its organisational twin, their archive, and the monthly check-in. */
import type { Answer, Model } from "./client";
import type { Session } from "./session";

export type ThinkTurn = Model<"ThinkTurnResponse">;
export type Proposal = Model<"Candidate">;
export type Message = Model<"Message">;
export type ArchiveEntry = Model<"ArchiveEntry">;
export type CheckinOffer = NonNullable<Answer<"POST", "/individual/checkin/status">["offer"]>;
export type ActiveLeaf = Answer<"POST", "/individual/checkin/active-projects">["projects"][number];

/** Reflect over one's own graph, or over one's section of an organisation's. */
export type ReflectMode = "think" | "org-think";

export const startReflect = (session: Session, mode: ReflectMode, reset = false) =>
  mode === "think"
    ? session.post("/explore/think/start", { body: { reset } })
    : session.post("/explore/org-think/start", { body: { reset } });

export const reflectTurn = (session: Session, mode: ReflectMode, input: string) =>
  mode === "think"
    ? session.post("/explore/think/turn", { body: { input } })
    : session.post("/explore/org-think/turn", { body: { input } });

export const closeReflect = (session: Session, mode: ReflectMode) =>
  mode === "think"
    ? session.post("/explore/think/close")
    : session.post("/explore/org-think/close");

export const refineProposals = (session: Session, mode: ReflectMode, request: string) =>
  mode === "think"
    ? session.post("/explore/think/refine", { body: { request } })
    : session.post("/explore/org-think/refine", { body: { request } });

/** The commit takes the pending proposals as they stand. */
export const commitProposals = (session: Session, mode: ReflectMode) =>
  mode === "think"
    ? session.post("/explore/think/review", { body: { response: "commit" } })
    : session.post("/explore/org-think/review", { body: { response: "commit" } });

/** What the conversation comes to: a maxim for "test", else two options. */
export async function extractIntent(session: Session, intent: "test" | "decide") {
  const found = await session.post("/reflect/extract", { body: { intent } });
  const text = (value: unknown) => (typeof value === "string" ? value : JSON.stringify(value));
  return { maxim: text(found.maxim), optionA: text(found.option_a), optionB: text(found.option_b) };
}

export const listArchive = async (session: Session) =>
  (await session.get("/reflect/history")).sessions;

export const toggleFavourite = async (session: Session, filename: string) =>
  (await session.inQuery("POST", "/reflect/history/favourite", { query: { filename } })).favourite;

/** The archive as it was stored; only its history is read. */
export async function viewArchive(session: Session, filename: string): Promise<Message[]> {
  const stored = (await session.get("/reflect/history/view", { query: { filename } })) as {
    history?: Message[];
  };
  return stored.history ?? [];
}

export const continueArchive = (session: Session, filename: string) =>
  session.post("/reflect/history/continue", { body: { filename } });

export const checkinOffer = async (session: Session) =>
  (await session.post("/individual/checkin/status")).offer ?? null;

export const answerConsent = (session: Session, consent: boolean) =>
  session.post("/individual/checkin/consent", { body: { consent } });

export const setCheckinOptOut = (session: Session, opt_out: boolean) =>
  session.post("/individual/checkin/opt-out", { body: { opt_out } });

export const checkinPreferences = (session: Session) =>
  session.post("/individual/checkin/preferences");

export const activeLeaves = async (session: Session) =>
  (await session.post("/individual/checkin/active-projects")).projects;

export const confirmDormant = (session: Session, node_id: string) =>
  session.post("/individual/checkin/confirm-dormant", { body: { node_id } });
