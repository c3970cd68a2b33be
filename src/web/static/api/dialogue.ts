/** The moral dialogue, and the second look at a verdict. */
import { request } from "./client";
import type { Session } from "./session";

export const IE_SOFT_LIMIT = 0.07;
export const IE_VETO_LIMIT = 0.55;

export interface Impact {
  id: string;
  severity: "DESTROY" | "DEGRADE" | "WEAKEN" | "STRAIN" | "NEUTRAL" | "STRENGTHEN";
  reason?: string;
}

export interface Verdict {
  verdict: string;
  verdict_label: string;
  ie_score: number | null;
  /** An end that is not listed is neutral; null means that the ratings were not sent. */
  impact_list: Impact[] | null;
}

export type Turn = (Verdict | { verdict: null }) & {
  response: string;
  phase: number;
  briefing_active: boolean;
  /** The rule is confirmed, and the next turn, whatever it says, will test it. */
  org_phase3_ready: boolean;
  reconciliation_note: string | null;
  malformed_maxim: boolean;
  malformed_reason: string | null;
  ledger_draft: string | null;
  argument_audit: string | null;
};

export const takeTurn = (session: Session, input: string) =>
  session.post<Turn>("/dialogue/turn", { input });

export const resetDialogue = (session: Session) =>
  session.withId((id) => request("POST", `/session/${id}/reset-determine`));

export const explainRating = async (session: Session, maxim: string, impact_list: Impact[]) =>
  (await session.post<{ reasoning: string }>("/verify/reasoning", { maxim, impact_list }))
    .reasoning;

export const rateAgain = (session: Session, maxim: string, user_correction: string) =>
  session.post<Verdict>("/verify/rerun", { maxim, user_correction });
