/** Decide, for a person and for a team, and the coherence audit of a person's graph. */
import { type Answer, type Model, type Sent, request } from "./client";
import type { Impact } from "./dialogue";
import { type Session, needingHeld } from "./session";

export type NamedOption = Required<{
  [Key in keyof Model<"OptionInput">]: NonNullable<Model<"OptionInput">[Key]>;
}>;
export type Readiness = Answer<"POST", "/individual/decide/readiness-check">;
export type Feasibility = Model<"FeasibilityResult">;
export type Restructured = Answer<"POST", "/individual/decide/restructure">;
export type CounselReply = Answer<"POST", "/individual/decide/turn">;
export type TeamOption = Model<"AssessedOrgOption">;
export type TeamProposal = Omit<Sent<"POST", "/org/decide/assess">, "session_id">;
export type AuditReply = Answer<"POST", "/audit/chat/turn">;

interface EndAtStake {
  name?: string;
  bough?: string;
}

/**
 * An option's result. The description gives it as an open map, since one whose rating failed has
 * no description and no coverage gaps; these are the keys that the page reads.
 */
export interface OptionResult {
  name: string;
  description?: string;
  /** The harm that its ratings spread through the ends, on which the verdict is drawn. */
  ie: number;
  verdict: string;
  impact_list: Impact[];
  /** `furthered_ends` are the person's commitments that the option harms, `hindered_ends` those
   * that it strengthens. */
  pc_personal: { furthered_ends?: EndAtStake[]; hindered_ends?: EndAtStake[] };
  coverage_gaps?: string[];
  feasibility_note?: string;
}

/** One step of a repair, with the fields that its `op` names. */
export type FixAction = { op: string } & Record<string, unknown>;

/** A finding is the model's own map, with its id and status; these are the keys the page reads. */
export interface Finding {
  id: string;
  status: string;
  type?: string;
  severity?: string;
  title?: string;
  explanation?: string;
  proposal?: string;
  fix_actions?: FixAction[];
}

export type ChatMessage = { role: "user" | "assistant"; content: string };

const asResults = (results: unknown[]) => results as OptionResult[];
export const asFindings = (findings: unknown[]) => findings as Finding[];
export const asRepairs = (actions: unknown[]) => actions as FixAction[];

/** What this session holds while a comparison is under way, and while audit findings are open. */
export const COMPARISON = "decide-comparison";
export const OPEN_FINDINGS = "audit-open-findings";

export class DecideApi {
  /** Told when a new session has taken the place of the one that held the comparison. */
  onLost = () => {};

  constructor(readonly session: Session) {}

  /** For a step that needs the options assessed so far. */
  private compared<Answer>(call: () => Promise<Answer>) {
    return needingHeld(this.session, COMPARISON, () => this.onLost(), call);
  }

  gate() {
    return this.session.get("/audit/decide-gate");
  }
  readiness(options: NamedOption[], situation: string) {
    const body = { options, situation };
    return this.session.post("/individual/decide/readiness-check", { body });
  }
  async feasibility(options: NamedOption[], situation: string) {
    const body = { options, situation };
    return (await this.session.post("/individual/decide/feasibility-check", { body })).results;
  }
  async assessAll(options: NamedOption[], situation: string) {
    const body = { options, situation };
    return asResults((await this.session.post("/individual/decide/assess-all", { body })).results);
  }
  /** One option alone, in place of its earlier result. */
  async assess({ name, desc }: NamedOption) {
    const body = { option_name: name, option_desc: desc };
    const result = await this.compared(() =>
      this.session.post("/individual/decide/assess", { body }),
    );
    return asResults([result])[0]!;
  }
  /** Takes an option out of the comparison; the options that are left. */
  async remove(option_name: string) {
    const body = { option_name };
    const left = await this.compared(() =>
      this.session.post("/individual/decide/remove-option", { body }),
    );
    return asResults(left.results);
  }
  /** What this session has assessed so far, for a page that is opened again. */
  async assessed() {
    const cache = await this.session.withId((session_id) =>
      request("GET", "/individual/decide/cache/{session_id}", { path: { session_id } }),
    );
    return asResults(cache.options);
  }
  restructure(option_names: string[], raw_arguments: string, correction = "") {
    const body = { option_names, raw_arguments, correction };
    return this.compared(() => this.session.post("/individual/decide/restructure", { body }));
  }
  async synthesize() {
    return (await this.compared(() => this.session.post("/individual/decide/synthesize"))).response;
  }
  turn(user_input: string) {
    const body = { user_input };
    return this.compared(() => this.session.post("/individual/decide/turn", { body }));
  }
  analyse(tension_statement: string, search_queries: string[]) {
    const body = { tension_statement, search_queries };
    return this.compared(() => this.session.post("/individual/decide/analyse", { body }));
  }
  async narrative() {
    return (await this.compared(() => this.session.post("/individual/decide/narrative"))).narrative;
  }
  choose(chosen: string) {
    const body = { chosen };
    return this.compared(() => this.session.post("/individual/decide/choose", { body }));
  }
  /** Starts a new decision. */
  clear() {
    return this.session.withId((session_id) =>
      request("DELETE", "/individual/decide/cache/{session_id}", { path: { session_id } }),
    );
  }
}

export class TeamDecideApi {
  constructor(private readonly session: Session) {}

  assess(proposal: TeamProposal) {
    return this.session.post("/org/decide/assess", { body: proposal });
  }
  turn(user_input: string) {
    return this.session.post("/org/decide/turn", { body: { user_input } });
  }
  cache() {
    return this.session.withId((session_id) =>
      request("GET", "/org/decide/cache/{session_id}", { path: { session_id } }),
    );
  }
  clear() {
    return this.session.withId((session_id) =>
      request("DELETE", "/org/decide/cache/{session_id}", { path: { session_id } }),
    );
  }
}

export type AuditState = Awaited<ReturnType<AuditApi["status"]>>;

export class AuditApi {
  /** Told when a new session has taken the place of the one that held open findings. */
  onLost = () => {};

  constructor(readonly session: Session) {}

  /** For a step on the findings that the audit left open. */
  private onFindings<Answer>(call: () => Promise<Answer>) {
    return needingHeld(this.session, OPEN_FINDINGS, () => this.onLost(), call);
  }

  async status() {
    const state = await this.session.get("/audit/status");
    return { ...state, findings: asFindings(state.findings) };
  }
  /** Fails as lost, before anything is changed, when the open findings are gone with their session. */
  async stillHeld() {
    await this.onFindings(() => this.status());
  }
  run() {
    return this.session.inQuery("POST", "/audit/run");
  }
  async settle(finding_id: string, action: "resolved" | "dismissed") {
    const query = { finding_id, action };
    const settled = await this.onFindings(() =>
      this.session.inQuery("POST", "/audit/resolve", { query }),
    );
    return asFindings(settled.findings);
  }
  chat(user_input: string, chat_history: ChatMessage[]) {
    const body = { user_input, chat_history };
    return this.onFindings(() => this.session.post("/audit/chat/turn", { body }));
  }
}
