import type { Track } from "../api/session";
import { verdictLabel } from "../api/verdicts";
import { Badge, type Tone } from "./surfaces";

const TONES: Record<string, Tone> = {
  APPROVED: "good",
  PERMITTED: "good",
  COEXISTS: "good",
  SOFT_FAIL: "caution",
  ASYMMETRIC: "caution",
  DISPROPORTIONATE: "warn",
  HARD_VETO: "bad",
  STRUCTURAL_EXCLUSION: "bad",
  RIGHTS_CONFLICT: "bad",
};

export const verdictTone = (code: string): Tone => TONES[code] ?? "neutral";

/** A verdict code by the verdict card's label; `otherwise` names a code that is no verdict. */
export function VerdictBadge(props: { code: string; track?: Track; otherwise?: string }) {
  const label = verdictLabel(props.code, props.track) ?? props.otherwise ?? props.code;
  return <Badge tone={verdictTone(props.code)}>{label}</Badge>;
}
