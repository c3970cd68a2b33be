/** The demonstrations on the sample graphs of Robin Hood's band, which need no graph of one's own. */
import { request } from "./client";

export interface DemoOption {
  name: string;
  desc: string;
}

export interface DemoSession {
  session_id: string;
  velmora_mode: "individual";
  contributor_tag: string;
  active_db: string;
  is_demo: boolean;
  demo_character: string;
  demo_situation: string;
  demo_options: DemoOption[];
}

export interface ScoreRow {
  option: string;
  /** Null where a person's assessment did not rate the option. */
  personal_scores: Record<string, number | null>;
  mean_ie: number;
}

export interface CollectiveDemo {
  situation: string;
  participants: string[];
  options: DemoOption[];
  matrix: ScoreRow[];
  narrative: string;
}

export interface DemoRule {
  id: string;
  label: string;
  text: string;
  note: string;
}

export interface Stakeholder {
  id: string;
  label: string;
  role: "contributor" | "affected_party";
}

export interface RightsDemo {
  rule: string;
  rule_label: string;
  rule_note: string;
  proposer: string;
  proposer_note: string;
  stakeholders: Stakeholder[];
  impact_list: { id: string; impact: number; severity: string; reason?: string }[];
  verdict: string | null;
  iis_found: boolean;
  affected_agents: string[];
  ks_delta: number;
  ks_fractions: Record<string, number>;
  narrative: string;
}

export const CUSTOM_RULE = "custom";

export const demos = {
  session: () => request<DemoSession>("POST", "/demo/session"),
  collective: (scenario: "allocation" | "convoy") =>
    request<CollectiveDemo>(
      "POST",
      scenario === "convoy" ? "/demo/collective/convoy" : "/demo/collective",
    ),
  rules: async () => (await request<{ rules: DemoRule[] }>("GET", "/demo/org/rules")).rules,
  suggestRule: async (previous_verdict = "") =>
    (
      await request<{ suggested_rule: string }>("POST", "/demo/org/rights/suggest", {
        body: { previous_verdict },
      })
    ).suggested_rule,
  rights: (rule_id: string, custom_rule = "") =>
    request<RightsDemo>("POST", "/demo/org/rights", { body: { rule_id, custom_rule } }),
};

/** Whether the demonstrations' model calls have someone to pay for them. */
export const demonstrationsCanRun = async () =>
  (await request<{ paid: boolean }>("GET", "/demo/availability")).paid;
