import { IE_SOFT_LIMIT, IE_VETO_LIMIT, type Impact, type Verdict } from "../api/dialogue";
import { BOUGHS, type End, ROOTS } from "../api/ends";
import type { Track } from "../api/session";
import { SEVERITY_WORDS } from "../api/verdicts";
import type { Tone } from "../components/surfaces";

/** The verdicts whose score is an incoherence. */
const OF_VIRTUE: Record<string, Tone> = {
  APPROVED: "good",
  PERMITTED: "good",
  SOFT_FAIL: "caution",
  HARD_VETO: "bad",
};

const TONES: Record<string, Tone> = {
  ...OF_VIRTUE,
  COEXISTS: "good",
  ASYMMETRIC: "caution",
  DISPROPORTIONATE: "warn",
  STRUCTURAL_EXCLUSION: "bad",
  RIGHTS_CONFLICT: "bad",
};

const EFFECT_TONES: Record<Impact["severity"], Tone> = {
  DESTROY: "bad",
  DEGRADE: "warn",
  WEAKEN: "warn",
  STRAIN: "caution",
  NEUTRAL: "neutral",
  STRENGTHEN: "good",
};

/** What a card needs of a verdict, wherever it was given. */
type Shown = Pick<Verdict, "verdict" | "verdict_label" | "ie_score" | "impact_list">;

/** How the service's answer opens when the universalisation test gave no finding to go on. */
const NO_FINDING = "The universalization test could not complete.";

/**
 * A test that assessed nothing: it ended with a code that is no verdict, as after a failed rating,
 * or before any rating, when the universalisation gave no finding.
 */
export const assessedNothing = ({
  verdict,
  response,
}: {
  verdict?: string | null;
  response: string;
}) => (verdict == null ? response.startsWith(NO_FINDING) : !(verdict in TONES));

/** The verdict itself tells which test gave it: a message can switch tracks without our knowing. */
export const isOfVirtue = ({ verdict }: Pick<Verdict, "verdict">) => verdict in OF_VIRTUE;

const percent = (share: number) => `${100 * Math.min(Math.max(share, 0), 1)}%`;

function Gauge({ score }: { score: number }) {
  const meaning =
    `On a scale from 0 to 1. Above ${IE_SOFT_LIMIT} is a contradiction in will, ` +
    `and above ${IE_VETO_LIMIT} a contradiction in conception.`;
  return (
    <div class="gauge" role="img" aria-label={meaning} title={meaning}>
      <span class="zone" data-tone="good" style={{ width: percent(IE_SOFT_LIMIT) }} />
      <span
        class="zone"
        data-tone="caution"
        data-from={IE_SOFT_LIMIT}
        style={{ width: percent(IE_VETO_LIMIT - IE_SOFT_LIMIT) }}
      />
      <span class="zone last" data-tone="bad" data-from={IE_VETO_LIMIT} />
      <span class="needle" style={{ left: percent(score) }} />
    </div>
  );
}

function Ends({ ends, impacts }: { ends: End[]; impacts: Impact[] }) {
  const rated = ends.map(({ id, name, about }) => {
    const impact = impacts.findLast((impact) => impact.id === id);
    const severity = impact?.severity ?? "NEUTRAL";
    const effect = { word: SEVERITY_WORDS[severity], tone: EFFECT_TONES[severity] };
    return { name, about, reason: impact?.reason, ...effect };
  });
  const explained = rated.filter(({ reason }) => reason);
  return (
    <>
      <ul class="ends" aria-label="The eight ends">
        {rated.map(({ name, about, word, tone }) => (
          <li data-tone={tone} title={about}>
            <strong>{name}</strong> <span>{word}</span>
          </li>
        ))}
      </ul>
      {explained.length > 0 && (
        <div class="reasons stack tight">
          {explained.map(({ name, reason, tone }) => (
            <p data-tone={tone}>
              <strong>{name}.</strong> {reason}
            </p>
          ))}
        </div>
      )}
    </>
  );
}

interface VerdictCardProps {
  verdict: Shown;
  track: Track;
  caption?: string;
}

/** A code that is no known verdict, as after a failed rating, is shown as no verdict at all. */
export function VerdictCard({ verdict, track, caption = "Verdict" }: VerdictCardProps) {
  const { verdict: code, verdict_label, ie_score, impact_list } = verdict;
  const tone = TONES[code];
  const isIncoherence = track === "individual" && isOfVirtue(verdict);
  return (
    <section class="verdict card stack" aria-label={caption}>
      <header class="row spread">
        <div class="stack tight" data-tone={tone ?? "neutral"}>
          <p class="eyebrow">{caption}</p>
          <h2>{tone ? verdict_label : "No verdict was reached"}</h2>
        </div>
        {ie_score != null && (
          <p class="score stack tight">
            <span class="eyebrow">{isIncoherence ? "Incoherence" : "Score"}</span>
            {ie_score.toFixed(3)}
          </p>
        )}
      </header>
      {ie_score != null && isIncoherence && <Gauge score={ie_score} />}
      {tone && impact_list && (
        <Ends ends={isOfVirtue(verdict) ? ROOTS : BOUGHS} impacts={impact_list} />
      )}
    </section>
  );
}
