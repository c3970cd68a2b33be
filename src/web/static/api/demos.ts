/** The demonstrations on the sample graphs of Robin Hood's band, which need no graph of one's own. */
import { type Answer, type Model, request } from "./client";

export type DemoSession = Answer<"POST", "/demo/session">;
export type CollectiveDemo = Answer<"POST", "/demo/collective">;
export type DemoRule = Model<"RuleView">;
export type RightsDemo = Answer<"POST", "/demo/org/rights">;

export const CUSTOM_RULE = "custom";

export const demos = {
  session: () => request("POST", "/demo/session"),
  collective: (scenario: "allocation" | "convoy") =>
    request("POST", scenario === "convoy" ? "/demo/collective/convoy" : "/demo/collective"),
  rules: async () => (await request("GET", "/demo/org/rules")).rules,
  suggestRule: async (previous_verdict = "") =>
    (await request("POST", "/demo/org/rights/suggest", { body: { previous_verdict } }))
      .suggested_rule,
  rights: (rule_id: string, custom_rule = "") =>
    request("POST", "/demo/org/rights", { body: { rule_id, custom_rule } }),
};

export type DemoAvailability = Answer<"GET", "/demo/availability">;

/** Whether the demonstrations' model calls have someone to pay for them, and their graphs are made. */
export const demoAvailability = () => request("GET", "/demo/availability");
