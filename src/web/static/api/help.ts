/** The help assistant. */
import type { Answer } from "./client";
import type { Session } from "./session";

export type ChatReply = Answer<"POST", "/chat/turn">;

/** One message of the thread, as the assistant reads it. */
export interface ChatMessage {
  role: "user" | "assistant";
  content: string;
}

/** An empty message with an empty history asks for the opening line. */
export const chatTurn = (session: Session, input: string, history: ChatMessage[]) =>
  session.post("/chat/turn", { body: { input, history } });

/** The graph's live thread; empty while recording is off. */
export const resumeChat = async (session: Session) =>
  (await session.get("/chat/resume")).history as ChatMessage[];

/** Archives the live thread, and begins a new one. */
export const closeChat = (session: Session) => session.post("/chat/history/close");

export const keepsNoChats = async (session: Session) =>
  (await session.get("/chat/history/preferences")).opt_out;

/** Switching recording off also deletes every conversation kept. */
export const setKeepsNoChats = (session: Session, opt_out: boolean) =>
  session.post("/chat/history/opt-out", { body: { opt_out } });

/** An archived conversation, as the list gives it: its values as they were stored. */
export interface ArchivedChat {
  filename: string;
  archived_at: string;
  title: string;
  opening_line: string;
  turn_count: number;
  favourite: unknown;
}

/** Newest first. Listing is also when old archives that are no favourites go. */
export const listChats = async (session: Session) =>
  (await session.get("/chat/history")).sessions as ArchivedChat[];

export const toggleFavourite = async (session: Session, filename: string) =>
  (await session.inQuery("POST", "/chat/history/favourite", { query: { filename } })).favourite;

export const viewChat = async (session: Session, filename: string) =>
  (await session.get("/chat/history/view", { query: { filename } })) as { history?: ChatMessage[] };

/** The archive becomes the live thread again; the one in progress is archived first. */
export const continueChat = async (session: Session, filename: string) =>
  (await session.post("/chat/history/continue", { body: { filename } })).history as ChatMessage[];

export const deleteChat = (session: Session, filename: string) =>
  session.post("/chat/history/delete", { body: { filename } });

export const deleteLiveChat = (session: Session) => session.post("/chat/history/delete-live");
