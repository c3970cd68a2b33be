/** The brief of a graph, which the service writes for the model, as a person reads it. */

/** The brief's sentences, without the line that introduces them to the model. */
export const briefSentences = (brief: string) => brief.replace(/^[^\n]*:\n/, "");
