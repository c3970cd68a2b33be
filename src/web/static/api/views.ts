/** The read-only views of a session's graph: its tree, and an organisation's members. */
import { type Answer, type Model, request } from "./client";
import type { Session } from "./session";

export type TreeBranch = Model<"TreeBranch">;
export type TreeLeaf = Model<"TreeLeaf">;
export type TreeRecord = Answer<"GET", "/tree/data">;
export type Commitment = Model<"Commitment">;
export type Commitments = Answer<"GET", "/org/commitments">;
export type Coverage = Answer<"GET", "/org/coverage">;

/** The tree of a personal graph on this device, by its name; no session is opened for it. */
export const treeNamed = (name: string) =>
  request("GET", "/tree/data/by-name", { query: { name } });

export class ViewsApi {
  constructor(readonly session: Session) {}

  /** Only what `participant` recorded, when it is given. */
  tree(participant?: string) {
    return this.session.get("/tree/data", { query: participant ? { participant } : {} });
  }

  /** Nothing for a session that is not an organisation's, which is not asked. */
  async participants(): Promise<string[] | undefined> {
    if (this.session.track !== "organization") return undefined;
    return (await this.session.get("/org/participants")).participants;
  }

  commitments() {
    return this.session.get("/org/commitments");
  }

  coverage() {
    return this.session.get("/org/coverage");
  }
}
