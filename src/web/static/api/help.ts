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
