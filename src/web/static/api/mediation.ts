/** Mediation between two contributors: live on the shared graph, or each on a copy of their own. */
import { type Answer, request } from "./client";
import type { Session } from "./session";

export type MediationState = Answer<"GET", "/mediate/session/{session_id}">;
export type Invitation = Answer<"GET", "/mediate/pending/{contributor_tag}">["invitations"][number];
export type Intake = Answer<"POST", "/mediate/session/{session_id}/intake">;
export type MediatorTurn = Answer<"POST", "/mediate/session/{session_id}/turn">;
export type Confirmation = Answer<"POST", "/mediate/session/{session_id}/phase-confirm">;
export type Ratification = Answer<"POST", "/mediate/session/{session_id}/ratify">;

export async function contributors() {
  return (await request("GET", "/mediate/contributors")).contributors;
}

/** A neutral brief of the session's contributor in its graph, to prepare for a mediation. */
export async function partyBrief(session: Session) {
  return (await session.post("/mediate/party-brief")).brief;
}

export async function invitationsFor(contributor_tag: string) {
  const answer = await request("GET", "/mediate/pending/{contributor_tag}", {
    path: { contributor_tag },
  });
  return answer.invitations;
}

export interface Parties {
  stakeholder_a: string;
  stakeholder_b: string;
  case_summary: string;
}

/** One party's hold on one session. Every act is that party's. */
export interface Mediation {
  readonly id: string;
  readonly tag: string;
  /** Whether the session lies on the shared graph, where both parties act on it at once. */
  readonly live: boolean;
  state(): Promise<MediationState>;
  intake(): Promise<Intake>;
  turn(message: string): Promise<MediatorTurn>;
  object(objection: string): Promise<string>;
  confirm(): Promise<Confirmation>;
  setMaxim(maxim: string): Promise<boolean>;
  ratify(): Promise<Ratification>;
}

export class LiveMediation implements Mediation {
  readonly live = true;
  constructor(
    readonly id: string,
    readonly tag: string,
  ) {}

  static async create(parties: Parties) {
    return (await request("POST", "/mediate/session/create", { body: parties })).session_id;
  }

  private get path() {
    return { session_id: this.id };
  }
  private get body() {
    return { contributor_tag: this.tag };
  }

  state() {
    return request("GET", "/mediate/session/{session_id}", { path: this.path, query: this.body });
  }
  async join() {
    await request("POST", "/mediate/session/{session_id}/join", {
      path: this.path,
      body: this.body,
    });
  }
  async decline() {
    const body = this.body;
    await request("POST", "/mediate/session/{session_id}/decline", { path: this.path, body });
  }
  async abandon() {
    const body = this.body;
    await request("POST", "/mediate/session/{session_id}/abandon", { path: this.path, body });
  }
  intake() {
    const body = this.body;
    return request("POST", "/mediate/session/{session_id}/intake", { path: this.path, body });
  }
  turn(message: string) {
    const body = { ...this.body, message };
    return request("POST", "/mediate/session/{session_id}/turn", { path: this.path, body });
  }
  async object(objection: string) {
    const body = { ...this.body, objection };
    const answer = await request("POST", "/mediate/session/{session_id}/objection", {
      path: this.path,
      body,
    });
    return answer.acknowledgment;
  }
  confirm() {
    const body = this.body;
    return request("POST", "/mediate/session/{session_id}/phase-confirm", {
      path: this.path,
      body,
    });
  }
  async setMaxim(maxim: string) {
    const body = { maxim };
    const answer = await request("POST", "/mediate/session/{session_id}/set-maxim", {
      path: this.path,
      body,
    });
    return answer.ok;
  }
  ratify() {
    const body = this.body;
    return request("POST", "/mediate/session/{session_id}/ratify", { path: this.path, body });
  }
}

export class AsyncMediation implements Mediation {
  readonly live = false;
  constructor(
    readonly id: string,
    readonly tag: string,
  ) {}

  /** The session starts in its creator's own graph, at the intake. */
  static async create(parties: Parties) {
    const body = { ...parties, contributor_tag: parties.stakeholder_a };
    return (await request("POST", "/mediate/async/session/create", { body })).session_id;
  }

  /** Makes the checkpoint's session this party's own copy, and gives it. */
  static async adopt(tag: string, checkpoint: string) {
    const body = { contributor_tag: tag, checkpoint: checkpoint.trim() };
    const state = await request("POST", "/mediate/async/session/checkpoint/import", { body });
    return new AsyncMediation(state.id, tag);
  }

  private get path() {
    return { session_id: this.id };
  }
  private get body() {
    return { contributor_tag: this.tag };
  }

  state() {
    return request("GET", "/mediate/async/session/{session_id}", {
      path: this.path,
      query: this.body,
    });
  }
  intake() {
    const body = this.body;
    return request("POST", "/mediate/async/session/{session_id}/intake", { path: this.path, body });
  }
  turn(message: string) {
    const body = { ...this.body, message };
    return request("POST", "/mediate/async/session/{session_id}/turn", { path: this.path, body });
  }
  async object(objection: string) {
    const body = { ...this.body, objection };
    const answer = await request("POST", "/mediate/async/session/{session_id}/objection", {
      path: this.path,
      body,
    });
    return answer.acknowledgment;
  }
  confirm() {
    const body = this.body;
    return request("POST", "/mediate/async/session/{session_id}/phase-confirm", {
      path: this.path,
      body,
    });
  }
  async setMaxim(maxim: string) {
    const body = { ...this.body, maxim };
    const answer = await request("POST", "/mediate/async/session/{session_id}/set-maxim", {
      path: this.path,
      body,
    });
    return answer.ok;
  }
  ratify() {
    const body = this.body;
    return request("POST", "/mediate/async/session/{session_id}/ratify", { path: this.path, body });
  }
  async checkpoint() {
    const body = this.body;
    const answer = await request("POST", "/mediate/async/session/{session_id}/checkpoint/export", {
      path: this.path,
      body,
    });
    return answer.checkpoint;
  }
}
