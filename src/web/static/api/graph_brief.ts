/** The brief of a graph, which the service writes for the model, as a person reads it. */
import { verdictLabel } from "./verdicts";

/**
 * The brief's sentences, without the line that introduces them to the model, and with each
 * verdict that it recalls by the verdict card's label.
 */
export const briefSentences = (brief: string) =>
  brief.replace(/^[^\n]*:\n/, "").replace(/\[([A-Z_]+)\]/g, (code, verdict: string) => {
    const label = verdictLabel(verdict);
    return label ? `[${label}]` : code;
  });
