/** Decide, for a person and for a team, and the coherence audit of a person's graph. */
import { request } from "./client";
import type { Impact } from "./dialogue";
import type { Session } from "./session";

export interface NamedOption {
  name: string;
  desc: string;
}

export interface Readiness {
  status: "ready" | "gaps" | "vacuum";
  implicated_boughs: string[];
  empty_boughs: string[];
  wired_boughs: string[];
  /** By Bough id, why its emptiness matters for this decision. */
  explanations: Record<string, string>;
  active_gaps: {
    bough_id: string;
    bough_label: string;
    tier: number;
    strain: string;
    branch_count: number;
    leaf_count: number;
  }[];
}

export interface Feasibility {
  name: string;
  flag: "clean" | "flagged";
  issue: string | null;
}

interface EndAtStake {
  name?: string;
  bough?: string;
  [more: string]: unknown;
}

/** One that was not assessed has no description and no coverage gaps. */
export interface OptionResult {
  name: string;
  description?: string;
  ie: number;
  verdict: string;
  impact_list: Impact[];
  pc_personal: { score?: number; furthered_ends?: EndAtStake[]; hindered_ends?: EndAtStake[] };
  coverage_gaps?: string[];
  feasible?: boolean;
  feasibility_note?: string;
}

export interface Restructured {
  structured: object;
  display_text: string;
  error: string;
}

/** A search that the counsellor asked for and did not get leaves `response` null. */
export interface CounselReply {
  response: string | null;
  search_query: string | null;
}

const cachePath = (track: "individual" | "org", id: string) =>
  `/${track}/decide/cache/${encodeURIComponent(id)}`;

export class DecideApi {
  constructor(private readonly session: Session) {}

  gate() {
    return this.session.get<{ audit_run: boolean; pending_count: number }>("/audit/decide-gate");
  }
  readiness(options: NamedOption[], situation: string) {
    return this.session.post<Readiness>("/individual/decide/readiness-check", {
      options,
      situation,
    });
  }
  async feasibility(options: NamedOption[], situation: string) {
    const body = { options, situation };
    type Answer = { results: Feasibility[] };
    return (await this.session.post<Answer>("/individual/decide/feasibility-check", body)).results;
  }
  async assessAll(options: NamedOption[], situation: string) {
    const body = { options, situation };
    type Answer = { results: OptionResult[] };
    return (await this.session.post<Answer>("/individual/decide/assess-all", body)).results;
  }
  restructure(option_names: string[], raw_arguments: string, correction = "") {
    const body = { option_names, raw_arguments, correction };
    return this.session.post<Restructured>("/individual/decide/restructure", body);
  }
  async synthesize() {
    return (await this.session.post<{ response: string }>("/individual/decide/synthesize"))
      .response;
  }
  turn(user_input: string) {
    return this.session.post<CounselReply>("/individual/decide/turn", { user_input });
  }
  analyse(tension_statement: string, search_queries: string[]) {
    type Answer = { response: string; searches_run: string[] };
    const body = { tension_statement, search_queries };
    return this.session.post<Answer>("/individual/decide/analyse", body);
  }
  async narrative() {
    return (await this.session.post<{ narrative: string }>("/individual/decide/narrative"))
      .narrative;
  }
  choose(chosen: string) {
    return this.session.post("/individual/decide/choose", { chosen });
  }
  /** Starts a new decision. */
  clear() {
    return this.session.withId((id) => request("DELETE", cachePath("individual", id)));
  }
}

/** An option as the team's rights test saw it. */
export interface TeamOption {
  name: string;
  verdict: string;
  iis_found: boolean;
  affected_agents: string[];
  ks_delta: number;
  /** By agent, the share of their freedom that the option leaves them. */
  ks_fractions: Record<string, number>;
  impact_list: Impact[];
  coverage_flags: Record<string, unknown>;
  revealed: boolean;
  recent_edits: Record<string, { name: string; bough_id: string; created_at: string | number }[]>;
}

export interface TeamProposal {
  option_name: string;
  option_desc: string;
  proposer_id: string;
  context_id: string;
}

export class TeamDecideApi {
  constructor(private readonly session: Session) {}

  assess(option: TeamProposal) {
    return this.session.post<TeamOption>("/org/decide/assess", option);
  }
  turn(user_input: string) {
    return this.session.post<CounselReply>("/org/decide/turn", { user_input });
  }
  cache() {
    type Answer = { options: TeamOption[]; context_id: string; problem_statement: string };
    return this.session.withId((id) => request<Answer>("GET", cachePath("org", id)));
  }
  clear() {
    return this.session.withId((id) => request("DELETE", cachePath("org", id)));
  }
}

export interface Finding {
  id: string;
  status: string;
  type?: string;
  severity?: string;
  title?: string;
  explanation?: string;
  proposal?: string;
  nodes_involved?: unknown;
  fix_actions?: FixAction[];
}

/** One step of a repair, with the fields that its `op` names. */
export type FixAction = { op: string } & Record<string, unknown>;

export interface AuditState {
  last_run: number | null;
  found: number;
  pending: number;
  resolved: number;
  findings: Finding[];
}

export interface ChatMessage {
  role: "user" | "assistant";
  content: string;
}

export interface AuditReply {
  response: string;
  ready_to_act: boolean;
  fix_actions: FixAction[];
  findings_to_resolve: string[];
}

export class AuditApi {
  constructor(private readonly session: Session) {}

  status() {
    return this.session.get<AuditState>("/audit/status");
  }
  run() {
    return this.session.inQuery<Omit<AuditState, "last_run">>("POST", "/audit/run");
  }
  settle(finding_id: string, action: "resolved" | "dismissed") {
    type Answer = Pick<AuditState, "pending" | "resolved" | "findings">;
    return this.session.inQuery<Answer>("POST", "/audit/resolve", { finding_id, action });
  }
  chat(user_input: string, chat_history: ChatMessage[]) {
    return this.session.post<AuditReply>("/audit/chat/turn", { user_input, chat_history });
  }
}
