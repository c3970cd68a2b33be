/** How a session's graph holds together, its history of verdicts, and the reports on it. */
import type { Answer, Model } from "./client";
import type { Session } from "./session";

export type Health = Answer<"GET", "/graph/health">;
export type Fiedler = Model<"FiedlerResult">;
export type Point = Answer<"GET", "/graph/ie-history">["points"][number];
export type Report = Answer<"POST", "/report/generate">;
export type ReportMode = "snapshot" | "verdict";

/**
 * The panel's score, which the description leaves open because it is empty when it could not be
 * computed: only what the page reads of it.
 */
export interface HealthScore {
  leaf_density?: { leafy: number; total: number };
  owned_coherence?: { coherence_score: number | null; n_owned: number; verdict: string };
  all_incoherence?: { avg_ie: number | null; n_all: number };
}

/** An end's id and its strain, most strained first; open in the description for the same reason. */
export const strainOf = (health: Health) =>
  Object.entries(health.pillar_strain as Record<string, number>);
export const scoreOf = (health: Health) => health.graph_health_score as HealthScore;

export const health = (session: Session) => session.get("/graph/health");

export const incoherenceHistory = async (session: Session) =>
  (await session.get("/graph/ie-history")).points;

/** Without a text, the maxim of the last verdict. */
export const claimMaxim = (session: Session, maxim_text = "") =>
  session.post("/graph/claim-maxim", { body: { maxim_text } });

export const wipeGraph = (session: Session) => session.inQuery("POST", "/graph/wipe");

export const graphMap = (session: Session) => session.get("/graph/ends");

/** With the person's own words whole. */
export const graphBrief = async (session: Session) => {
  const { whole_brief, brief } = await session.get("/graph/brief");
  return whole_brief ?? brief;
};

export const writeReport = (session: Session, mode: ReportMode, concern: string) =>
  session.post("/report/generate", { body: { mode, concern } });
