/** What the verdict card calls each verdict code, on each track, as the service words it. */
import type { Impact } from "./dialogue";
import type { Track } from "./session";

/** What a rating does to an end, in the words of every page that shows one. */
export const SEVERITY_WORDS: Record<Impact["severity"], string> = {
  DESTROY: "Destroyed",
  DEGRADE: "Degraded",
  WEAKEN: "Weakened",
  STRAIN: "Strained",
  NEUTRAL: "Neutral",
  STRENGTHEN: "Strengthened",
};

/** A rating's word; a severity that the vocabulary lacks as it came. */
export const severityWord = (severity: string) =>
  SEVERITY_WORDS[severity as Impact["severity"]] ?? severity;

/** What a test records when it reached no verdict, which no page shows as one. */
const NOT_ASSESSED = "Not assessed";
const WITHOUT_VERDICT = {
  UNKNOWN: NOT_ASSESSED,
  PENDING: NOT_ASSESSED,
  TRANSDUCER_ERROR: NOT_ASSESSED,
};

const LABELS: Record<Track, Record<string, string>> = {
  individual: {
    ...WITHOUT_VERDICT,
    HARD_VETO: "Contradiction in Conception",
    SOFT_FAIL: "Contradiction in Will",
    APPROVED: "Permissible",
    PERMITTED: "Permissible",
    RIGHTS_CONFLICT: "Rights Conflict",
  },
  organization: {
    ...WITHOUT_VERDICT,
    HARD_VETO: "Contrary to Right",
    SOFT_FAIL: "Contrary to Equity",
    APPROVED: "In Accord with Right",
    PERMITTED: "In Accord with Right",
    COEXISTS: "In Accord with Right",
    RIGHTS_CONFLICT: "Rights Conflict",
    STRUCTURAL_EXCLUSION: "Structural Exclusion",
    DISPROPORTIONATE: "Disproportionate Burden",
    ASYMMETRIC: "Asymmetric Burden",
  },
};

/**
 * The card's label of a code, and "Not assessed" for a test without a verdict; a code that only
 * the other track gives keeps that track's label.
 */
export function verdictLabel(code: string, track: Track = "individual") {
  const other: Track = track === "individual" ? "organization" : "individual";
  return LABELS[track][code] ?? LABELS[other][code];
}
