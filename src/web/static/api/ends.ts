/** The sixteen ends as the pages name them, each Bough in the place of its Root. */

export interface End {
  id: string;
  name: string;
  /** What the end is, in the words in which the ratings are asked for. */
  about: string;
}

const ends = (prefix: string, described: [name: string, about: string][]): End[] =>
  described.map(([name, about]) => ({ id: prefix + name.toUpperCase(), name, about }));

export const ROOTS = ends("ROOT_", [
  [
    "Preservation",
    "The drive to maintain one’s own constitution and existence, a precondition of agency.",
  ],
  [
    "Justice",
    "Right ordering: the framework of binding obligations, rights and duties under which the freedom of each coexists with that of all.",
  ],
  ["Freedom", "Self-governance: conduct from reflectively endorsed principles."],
  ["Connection", "The bond of being-with: shared meaning and reciprocal legislation."],
  [
    "Flourishing",
    "The full actualization of the rational being, inner freedom and outer efficacy in harmony.",
  ],
  ["Agency", "The capacity to actualize an end one has set, the causal face of freedom."],
  [
    "Beauty",
    "The non-coercive harmony of parts; pleasure that furthers no personal end and claims universal assent.",
  ],
  [
    "Reason",
    "Logos, the faculty of principles that seeks the unconditioned ground and legislates to itself.",
  ],
]);

export const BOUGHS = ends("BOUGH_", [
  ["Vitality", "The power of a living being to sustain organized form through energy dissipation."],
  [
    "Politeia",
    "The organizing principle that makes a collection of individuals one political body; how public right is determined.",
  ],
  [
    "Character",
    "Will as a consistent causal law: the same self-legislated principle issues in the same kind of action.",
  ],
  [
    "Dialectic",
    "The rational dialogue by which agents pursue truth, resolve disagreement and coordinate ends.",
  ],
  [
    "Care",
    "Concern turned into disciplined, iterative stewardship governed by the recipient’s actual progress, beginning with the carer’s self-cultivation.",
  ],
  [
    "Mastery",
    "Developing and exercising a human capacity through discipline, cultivation, civilization and orientation toward the good it serves.",
  ],
  [
    "Aesthetics",
    "Form that is purposive for cognition generally; making and apprehending beauty, and exercising taste.",
  ],
  [
    "Understanding",
    "The faculty that grasps first principles and unites manifolds under concepts: inquiry, analysis, learning.",
  ],
]);
