/** How the page names what the service keeps in its own words. */

export const PHASES = [
  "INTAKE",
  "OPENING",
  "EXPLORATION",
  "REFRAME",
  "BRIDGE_DIALOGUE",
  "RATIFICATION",
  "COMPLETE",
];

const PHASE_NAMES: Record<string, string> = {
  PENDING: "Invitation",
  INTAKE: "Intake",
  OPENING: "Opening",
  EXPLORATION: "Exploration",
  REFRAME: "Reframe",
  BRIDGE_DIALOGUE: "Bridge",
  RATIFICATION: "Ratification",
  COMPLETE: "Complete",
  ABANDONED: "Closed",
};

export const phaseName = (phase?: string | null) => PHASE_NAMES[phase ?? ""] ?? phase ?? "";

/** The phases in which a party may confirm that the present one has done its work. */
export const CONFIRMABLE = new Set([
  "INTAKE",
  "OPENING",
  "EXPLORATION",
  "REFRAME",
  "BRIDGE_DIALOGUE",
]);

export const isClosed = (phase?: string | null) => phase === "COMPLETE" || phase === "ABANDONED";
