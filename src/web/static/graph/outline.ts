/** Arranges the service's flat lists as the tree that a person thinks of. */
import { BOUGHS, type End, ROOTS } from "../api/ends";
import type { Branch, Leaf, Link, Tree } from "../api/graph";

export interface Limb {
  branch: Branch;
  leaves: Leaf[];
}

/** What grows on one end. A Leaf stands wherever it is wired, so it may stand in several places. */
export interface Growth {
  limbs: Limb[];
  leaves: Leaf[];
}

export const ENDS: End[] = [
  ...BOUGHS,
  ...ROOTS.map((root) => ({ ...root, name: `${root.name} (Root)` })),
];

export const nameOf = ({ id, name }: { id: string; name?: string | null }) =>
  name || (ENDS.find((end) => end.id === id)?.name ?? id);

export const isRetired = (leaf: Leaf) =>
  ["COMPLETED", "RELEASED", "ABANDONED"].includes(leaf.status);

export const isBare = ({ limbs, leaves }: Growth) => limbs.length + leaves.length === 0;

export const leafCount = ({ limbs, leaves }: Growth) =>
  new Set([...leaves, ...limbs.flatMap((limb) => limb.leaves)]).size;

export const withSubtasks = (leaves: Leaf[]): Leaf[] =>
  leaves.flatMap((leaf) => [leaf, ...withSubtasks(leaf.subtasks)]);

export const counted = (count: number, one: string, many: string) =>
  `${count} ${count === 1 ? one : many}`;

const reaches = (links: Link[], target: { id: string }) => links.some(({ id }) => id === target.id);

export function outlineOf({ projects, branches }: Tree) {
  const living = projects.filter((leaf) => !isRetired(leaf));
  const limbs = branches.map((branch) => ({
    branch,
    leaves: living.filter((leaf) => reaches(leaf.branches_wired, branch)),
  }));
  const growthOn = (end: End): Growth => ({
    limbs: limbs.filter(({ branch }) => reaches(branch.fens, end)),
    leaves: living.filter((leaf) => reaches(leaf.fens, end)),
  });
  const unplaced = living.filter(
    (leaf) => leaf.fens.length === 0 && !limbs.some(({ leaves }) => leaves.includes(leaf)),
  );
  return {
    growthOn,
    unwired: {
      limbs: limbs.filter(({ branch }) => branch.fens.length === 0),
      leaves: unplaced.filter((leaf) => leaf.branches_wired.length === 0),
    },
    /** In an organisation, the listing leaves out other people's Branches. */
    withColleagues: {
      limbs: [],
      leaves: unplaced.filter((leaf) => leaf.branches_wired.length > 0),
    },
    retired: { limbs: [], leaves: projects.filter(isRetired) },
  };
}
