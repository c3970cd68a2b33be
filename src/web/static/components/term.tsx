/** Words of the method, explained as the guide explains them, where a page first uses them. */
const MEANINGS = {
  IE: "Executive incoherence: the harm that a maxim's ratings spread through the basal ends, from about 0.02 for no harm to about 0.98. Lower is better.",
  "KS distance":
    "The distance (KS δ), from 0 to 1, measures how far the rule takes the parties from the freedom that they would have without it.",
  "interference check":
    "The interference check (IIS) looks for anybody whose every path to their ends the rule closes.",
  Bough:
    "Boughs are eight domains of practice, each growing from a Root. Each Branch furthers one Bough.",
  vacuum:
    "Too many of the domains that bear on this decision hold no Leaf for the assessment to mean anything.",
} as const;

export type Word = keyof typeof MEANINGS;

export const meaningOf = (word: Word) => MEANINGS[word];

/** The word, with its meaning as a title that a pointer or a screen reader finds. */
export function Term({ word, children }: { word: Word; children?: string }) {
  return (
    <abbr class="term" title={MEANINGS[word]}>
      {children ?? word}
    </abbr>
  );
}
