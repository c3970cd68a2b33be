/** The moral dialogue, and the second look at a verdict. */
import { type Answer, type Model, request } from "./client";
import type { Session } from "./session";

export const IE_SOFT_LIMIT = 0.07;
export const IE_VETO_LIMIT = 0.55;

/** An end that is not listed is neutral. */
export type Impact = Model<"ImpactEntry">;

export type Turn = Answer<"POST", "/dialogue/turn">;
/** A turn that gave a verdict; a null `impact_list` means that the ratings were not sent. */
export type RatedTurn = Turn & { verdict: NonNullable<Turn["verdict"]> };
export const isRated = (turn: Turn): turn is RatedTurn => turn.verdict != null;

/** What a verdict card shows: a turn's verdict, or a second reading of it. */
export type Verdict = RatedTurn | Answer<"POST", "/verify/rerun">;

export const takeTurn = (session: Session, input: string) =>
  session.post("/dialogue/turn", { body: { input } });

/** Where the dialogue stands at the service, with the maxim or rule that phase three tests. */
export const dialogueState = (session: Session) =>
  session.withId((session_id) =>
    request("GET", "/session/{session_id}/state", { path: { session_id } }),
  );

export const resetDialogue = (session: Session) =>
  session.withId((session_id) =>
    request("POST", "/session/{session_id}/reset-determine", { path: { session_id } }),
  );

export const explainRating = async (session: Session, maxim: string, impact_list: Impact[]) =>
  (await session.post("/verify/reasoning", { body: { maxim, impact_list } })).reasoning;

export const rateAgain = (session: Session, maxim: string, user_correction: string) =>
  session.post("/verify/rerun", { body: { maxim, user_correction } });
