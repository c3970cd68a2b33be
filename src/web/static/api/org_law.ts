/** An organisation's laws and their cascade, and its deliberations, on a session's graph. */
import { type Answer, type Sent, request } from "./client";
import type { Session } from "./session";

export type CascadeStatus = Answer<"GET", "/org/cascade/status/{session_id}">;
export type Flagged = CascadeStatus["cascade_queue"][number];
export type Decision = Omit<Sent<"POST", "/org/cascade/decide">, "session_id">;
export type ContextState = Answer<"GET", "/org/context/{context_id}/state">;
export type PermittedOption = Answer<
  "GET",
  "/org/context/{context_id}/permitted"
>["permitted_options"][number];
export type GateState = Answer<"GET", "/org/gate-state">;

export class OrgLawApi {
  constructor(private readonly session: Session) {}

  async ratify(law_text: string, proposer_id: string) {
    const body = { law_text, proposer_id };
    return (await this.session.post("/org/ratified-law/create", { body })).law_id;
  }
  runCascade(law_id: string) {
    return this.session.post("/org/cascade/run", { body: { law_id } });
  }
  decide(decision: Decision) {
    return this.session.post("/org/cascade/decide", { body: decision });
  }
  complete() {
    return this.session.post("/org/cascade/complete");
  }
  status() {
    return this.session.withId((session_id) =>
      request("GET", "/org/cascade/status/{session_id}", { path: { session_id } }),
    );
  }

  async openContext(problem_statement: string) {
    return (await this.session.post("/org/context/create", { body: { problem_statement } }))
      .context_id;
  }
  async link(context_id: string, manifold_point_id: string, verdict: "PERMITTED" | "VETOED") {
    const body = { context_id, manifold_point_id, verdict };
    return (await this.session.post("/org/context/link-option", { body })).ok;
  }
  async permitted(context_id: string) {
    const answer = await this.session.get("/org/context/{context_id}/permitted", {
      path: { context_id },
    });
    return answer.permitted_options;
  }
  contextState(context_id: string) {
    return this.session.get("/org/context/{context_id}/state", { path: { context_id } });
  }
  close(context_id: string, chosen_option_text: string, rationale: string) {
    const body = { context_id, chosen_option_text, rationale };
    return this.session.post("/org/context/close", { body });
  }
  setCutoff(context_id: string, cutoff_at_ms: number) {
    return this.session.post("/org/context/{context_id}/cutoff", {
      path: { context_id },
      body: { cutoff_at_ms },
    });
  }
  gate() {
    return this.session.get("/org/gate-state");
  }
}
