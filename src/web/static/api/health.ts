/** How a session's graph holds together, its history of verdicts, and the reports on it. */
import type { Session } from "./session";
import type { Snapshot } from "../viewer/snapshot";

export interface Fiedler {
  lambda2: number;
  side_a: string[];
  side_b: string[];
  fault_line: string[];
  proj_side_a: string[];
  proj_side_b: string[];
}

export interface PillarLoad {
  id: string;
  load: number;
}

export interface HindersPair {
  /** The contributor whose Leaves hinder those of `b`. */
  a: string;
  b: string;
  cnt: number;
}

export interface HealthScore {
  bough_coverage: { covered: number; total: number; missing_ids: string[] };
  leaf_density: { leafy: number; total: number; barren_ids: string[]; total_leaves: number };
  owned_coherence: { coherence_score: number | null; n_owned: number; verdict: string };
  all_incoherence: { avg_ie: number | null; n_all: number };
}

export interface Health {
  current_ie: number;
  pillar_strain: Record<string, number>;
  all_contributors: string[];
  history: {
    timestamp_ms: number | null;
    ie_score: number;
    verdict: string;
    maxim_text: string;
  }[];
  bandwidth: object;
  pillar_loading: PillarLoad[];
  hinders: { total: number; pairs: HindersPair[] };
  fiedler: Fiedler | null;
  last_verdict: string | null;
  last_ks_delta: number | null;
  last_transduction: object | null;
  /** Empty when it could not be computed. */
  graph_health_score: HealthScore | Record<string, never>;
}

export interface Point {
  ts: number;
  ie: number;
  verdict: string;
  maxim: string;
  owned: boolean;
}

export interface Claim {
  claimed: boolean;
  maxim_text: string;
}

export interface Wiped {
  wiped: boolean;
  deleted_projects: number;
  deleted_personalends: number;
  db: string;
}

export type ReportMode = "snapshot" | "verdict";

export interface Report {
  report: string;
  data: {
    mode: string;
    date: string;
    concern: string;
    ie_score: number;
    pillar_loading: PillarLoad[];
    hinders_total: number;
    fiedler: Fiedler | null;
    verdict_source: string;
    zero_pillars?: string[];
  };
}

export const health = (session: Session) => session.get<Health>("/graph/health");

export const incoherenceHistory = async (session: Session) =>
  (await session.get<{ points: Point[] }>("/graph/ie-history")).points;

/** Without a text, the maxim of the last verdict. */
export const claimMaxim = (session: Session, maxim_text = "") =>
  session.post<Claim>("/graph/claim-maxim", { maxim_text });

export const wipeGraph = (session: Session) => session.inQuery<Wiped>("POST", "/graph/wipe");

export const graphMap = (session: Session) => session.get<Snapshot>("/graph/ends");

export const graphBrief = async (session: Session) =>
  (await session.get<{ brief: string | null }>("/graph/brief")).brief;

export const writeReport = (session: Session, mode: ReportMode, concern: string) =>
  session.post<Report>("/report/generate", { mode, concern });
