/** The read-only views of a session's graph: its tree, and an organisation's members. */
import { ApiError } from "./client";
import type { Session } from "./session";

export interface TreeBranch {
  id: string;
  label: string;
  /** The end that it furthers, which may be a Root. */
  bough_id: string;
}

export interface TreeLeaf {
  id: string;
  label: string;
  parent_id: string;
  parent_type: "branch" | "bough";
}

export interface TreeRecord {
  branches: TreeBranch[];
  leaves: TreeLeaf[];
  bough_counts: Record<string, number>;
  bough_leaf_counts: Record<string, number>;
}

export interface Commitment {
  stakeholder: string;
  name: string;
  type: "Branch" | "Leaf";
  bough_id: string;
  bough_label: string;
}

export interface Commitments {
  commitments: Commitment[];
  contributor_tag: string;
}

export interface CoverageCell {
  count: number;
  names: string[];
}

export interface CoverageRow {
  bough_id: string;
  label: string;
  cells: Record<string, CoverageCell>;
}

export interface CoverageFlag {
  value: number;
  median: number;
  ratio: number;
  flagged: boolean;
}

export interface Coverage {
  participants: string[];
  matrix: CoverageRow[];
  coverage_flags: Record<string, CoverageFlag>;
}

export class ViewsApi {
  constructor(readonly session: Session) {}

  /** Only what `participant` recorded, when it is given. */
  tree(participant?: string) {
    return this.session.get<TreeRecord>("/tree/data", participant ? { participant } : undefined);
  }

  /** Nothing for a session that is not an organisation's. */
  async participants(): Promise<string[] | undefined> {
    try {
      return (await this.session.get<{ participants: string[] }>("/org/participants")).participants;
    } catch (error) {
      if (error instanceof ApiError && error.status === 400) return undefined;
      throw error;
    }
  }

  commitments() {
    return this.session.get<Commitments>("/org/commitments");
  }

  coverage() {
    return this.session.get<Coverage>("/org/coverage");
  }
}
