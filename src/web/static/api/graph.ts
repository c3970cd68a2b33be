/** Reading and editing the Leaves and Branches of a session's graph. */
import type { Session } from "./session";

export interface Link {
  id: string;
  /** A Root or a Bough has none. */
  name?: string | null;
  weight: number;
}

interface Entry {
  id: string;
  name: string;
  desc: string;
  /** The Roots and Boughs that it furthers. */
  fens: Link[];
}

export interface Leaf extends Entry {
  status: string;
  hinders: Link[];
  project_hinders: Link[];
  branches_wired: Link[];
  branches_hindered: Link[];
  subtasks: Leaf[];
}

export interface Branch extends Entry {
  leaves: Link[];
}

export interface Tree {
  projects: Leaf[];
  branches: Branch[];
}

export interface Wording {
  name: string;
  description: string;
}

/** A weight that is left out takes the service's default. */
export type Connection = { id: string; weight?: number };

/** The routes of each of a Leaf's lists of links. Older graphs hold a kind that is only removed. */
const LINK_ROUTES = {
  fens: { add: "wire-commit", remove: "wire" },
  branches_wired: { add: "branch-wire", remove: "branch" },
  hinders: { add: "hinders-commit", remove: "hinders" },
  project_hinders: { add: "project-hinders-commit", remove: "project-hinders" },
  branches_hindered: { remove: "branch-hinders" },
} as const;

export type LinkList = keyof typeof LINK_ROUTES;
export type WritableList = Exclude<LinkList, "branches_hindered">;

/** Ids are made from names, so they may hold any character. */
const path = (...segments: string[]) => `/${segments.map(encodeURIComponent).join("/")}`;

export class GraphApi {
  constructor(private readonly session: Session) {}

  tree() {
    return this.session.get<Tree>("/nodes/list");
  }
  /** Colleagues' Leaves included. */
  async allTopLevelLeaves() {
    type Listing = { projects: { id: string; name: string | null }[] };
    return (await this.session.get<Listing>("/explore/projects")).projects;
  }

  createLeaf(wording: Wording, basal_connections: string[], branch_connections: string[]) {
    const body = { ...wording, basal_connections, branch_connections };
    return this.session.post<{ id: string }>("/nodes/create", body);
  }
  rewordLeaf(id: string, wording: Wording) {
    return this.session.inBody("PATCH", path("nodes", id), wording);
  }
  retire(id: string, action: "complete" | "release") {
    return this.session.post(path("nodes", id, "retire"), { action });
  }
  /** What releasing the Leaf would do to the graph; empty when there is nothing to say. */
  async releaseNote(id: string) {
    const body = { action: "release", dry_run: true };
    type Answer = { structural_note: string };
    return (await this.session.post<Answer>(path("nodes", id, "retire"), body)).structural_note;
  }
  restore(id: string) {
    return this.session.post(path("nodes", id, "restore"));
  }
  deleteLeaf(id: string) {
    return this.session.inQuery("DELETE", path("nodes", id));
  }

  connect(id: string, list: WritableList, targets: Connection[]) {
    return this.wire(path("nodes", id, LINK_ROUTES[list].add), targets);
  }
  disconnect(id: string, list: LinkList, target: string) {
    return this.session.inQuery("DELETE", path("nodes", id, LINK_ROUTES[list].remove, target));
  }
  async suggestWiring(id: string) {
    type Answer = { basal_connections: Link[] };
    return (await this.session.post<Answer>(path("nodes", id, "wire-suggest"))).basal_connections;
  }

  async suggestSubtask(parent_id: string, wording: Wording) {
    type Answer = { candidate: { description?: string; basal_connections: string[] } };
    const body = { parent_id, ...wording };
    return (await this.session.post<Answer>("/explore/subtask", body)).candidate;
  }
  createSubtask(parent_id: string, wording: Wording, basal_connections: string[]) {
    const body = { parent_id, ...wording, basal_connections };
    return this.session.post("/explore/subtask/commit", body);
  }

  createBranch(wording: Wording, bough: string) {
    return this.session.post("/branches/create", { ...wording, basal_connections: [bough] });
  }
  rewordBranch(id: string, wording: Wording) {
    return this.session.inBody("PATCH", path("branches", id), wording);
  }
  moveBranch(id: string, bough: Connection) {
    return this.wire(path("branches", id, "wire-commit"), [bough]);
  }
  unwireBranch(id: string, end: string) {
    return this.session.inQuery("DELETE", path("branches", id, "wire", end));
  }
  deleteBranch(id: string) {
    return this.session.inQuery("DELETE", path("branches", id));
  }

  /** The service answers 200 even for a node that has gone meanwhile; here that is a failure. */
  private async wire(route: string, basal_connections: Connection[]) {
    const { written } = await this.session.post<{ written: number }>(route, { basal_connections });
    if (written < basal_connections.length) {
      throw new Error("That connection was not made. Reload the page to see what is there now.");
    }
  }
}
