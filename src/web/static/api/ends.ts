/** The sixteen ends as the pages name them, each Bough in the place of its Root. */

export interface End {
  id: string;
  name: string;
}

const ends = (prefix: string, names: string[]): End[] =>
  names.map((name) => ({ id: prefix + name.toUpperCase(), name }));

// prettier-ignore
export const ROOTS = ends("ROOT_", [
  "Preservation", "Justice", "Freedom", "Connection", "Flourishing", "Agency", "Beauty", "Reason",
]);

// prettier-ignore
export const BOUGHS = ends("BOUGH_", [
  "Vitality", "Politeia", "Character", "Dialectic", "Care", "Mastery", "Aesthetics", "Understanding",
]);
