/** Reading and editing the Leaves and Branches of a session's graph. */
import type { Answer, Model, Sent } from "./client";
import type { Session } from "./session";

/** A Root or a Bough has no name. */
export type Link = Model<"Link">;
export type Leaf = Model<"LeafEntry">;
export type Branch = Model<"BranchEntry">;
export type Tree = Answer<"GET", "/nodes/list">;

/** A node's name and description, as its editors hold them. */
export type Wording = Record<
  keyof Pick<Sent<"PATCH", "/nodes/{node_id}">, "name" | "description">,
  string
>;

/** The service takes an id, or an id and a weight; one that is left out takes its default. */
export type Connection = { id: string; weight?: number };

/** The routes that add to each of a Leaf's lists of links. Older graphs hold a kind that is only removed. */
const ADDING = {
  fens: "/nodes/{node_id}/wire-commit",
  branches_wired: "/nodes/{node_id}/branch-wire",
  hinders: "/nodes/{node_id}/hinders-commit",
  project_hinders: "/nodes/{node_id}/project-hinders-commit",
} as const;

/** Those that remove from them; each names the other end in its own way. */
const REMOVING = {
  fens: (session: Session, node_id: string, fen_id: string) =>
    session.inQuery("DELETE", "/nodes/{node_id}/wire/{fen_id}", { path: { node_id, fen_id } }),
  branches_wired: (session: Session, node_id: string, branch_id: string) =>
    session.inQuery("DELETE", "/nodes/{node_id}/branch/{branch_id}", {
      path: { node_id, branch_id },
    }),
  hinders: (session: Session, node_id: string, fen_id: string) =>
    session.inQuery("DELETE", "/nodes/{node_id}/hinders/{fen_id}", { path: { node_id, fen_id } }),
  project_hinders: (session: Session, node_id: string, target_id: string) =>
    session.inQuery("DELETE", "/nodes/{node_id}/project-hinders/{target_id}", {
      path: { node_id, target_id },
    }),
  branches_hindered: (session: Session, node_id: string, branch_id: string) =>
    session.inQuery("DELETE", "/nodes/{node_id}/branch-hinders/{branch_id}", {
      path: { node_id, branch_id },
    }),
};

export type LinkList = keyof typeof REMOVING;
export type WritableList = keyof typeof ADDING;

export class GraphApi {
  constructor(private readonly session: Session) {}

  tree() {
    return this.session.get("/nodes/list");
  }
  /** Colleagues' Leaves included. */
  async allTopLevelLeaves() {
    return (await this.session.get("/explore/projects")).projects;
  }

  createLeaf(wording: Wording, basal_connections: string[], branch_connections: string[]) {
    const body = { ...wording, basal_connections, branch_connections };
    return this.session.post("/nodes/create", { body });
  }
  rewordLeaf(node_id: string, body: Wording) {
    return this.session.inBody("PATCH", "/nodes/{node_id}", { path: { node_id }, body });
  }
  retire(node_id: string, action: "complete" | "release") {
    return this.session.post("/nodes/{node_id}/retire", { path: { node_id }, body: { action } });
  }
  /** What releasing the Leaf would do to the graph; empty when there is nothing to say. */
  async releaseNote(node_id: string) {
    const body = { action: "release", dry_run: true };
    const answer = await this.session.post("/nodes/{node_id}/retire", { path: { node_id }, body });
    return answer.structural_note ?? "";
  }
  restore(node_id: string) {
    return this.session.post("/nodes/{node_id}/restore", { path: { node_id } });
  }
  deleteLeaf(node_id: string) {
    return this.session.inQuery("DELETE", "/nodes/{node_id}", { path: { node_id } });
  }

  connect(node_id: string, list: WritableList, targets: Connection[]) {
    const writing = this.session.post(ADDING[list], {
      path: { node_id },
      body: { basal_connections: targets },
    });
    return made(writing, targets);
  }
  disconnect(node_id: string, list: LinkList, target: string) {
    return REMOVING[list](this.session, node_id, target);
  }
  async suggestWiring(node_id: string) {
    const route = "/nodes/{node_id}/wire-suggest";
    return (await this.session.post(route, { path: { node_id } })).basal_connections;
  }

  async suggestSubtask(parent_id: string, wording: Wording) {
    const body = { parent_id, ...wording };
    return (await this.session.post("/explore/subtask", { body })).candidate;
  }
  createSubtask(parent_id: string, wording: Wording, basal_connections: string[]) {
    const body = { parent_id, ...wording, basal_connections };
    return this.session.post("/explore/subtask/commit", { body });
  }

  createBranch(wording: Wording, bough: string) {
    const body = { ...wording, basal_connections: [bough] };
    return this.session.post("/branches/create", { body });
  }
  rewordBranch(branch_id: string, body: Wording) {
    return this.session.inBody("PATCH", "/branches/{branch_id}", { path: { branch_id }, body });
  }
  moveBranch(branch_id: string, bough: Connection) {
    const writing = this.session.post("/branches/{branch_id}/wire-commit", {
      path: { branch_id },
      body: { basal_connections: [bough] },
    });
    return made(writing, [bough]);
  }
  unwireBranch(branch_id: string, fen_id: string) {
    const path = { branch_id, fen_id };
    return this.session.inQuery("DELETE", "/branches/{branch_id}/wire/{fen_id}", { path });
  }
  deleteBranch(branch_id: string) {
    return this.session.inQuery("DELETE", "/branches/{branch_id}", { path: { branch_id } });
  }
}

/** The service answers 200 even for a node that has gone meanwhile; here that is a failure. */
async function made(writing: Promise<{ written: number }>, connections: Connection[]) {
  if ((await writing).written < connections.length) {
    throw new Error("That connection was not made. Reload the page to see what is there now.");
  }
}
