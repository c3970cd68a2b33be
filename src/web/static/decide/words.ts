/** How the pages of Decide and the audit name ends. */
import { BOUGHS, ROOTS } from "../api/ends";

const NAMES = new Map([...BOUGHS, ...ROOTS].map(({ id, name }) => [id, name]));

/** The name of a Root or Bough; any other id as it is. */
export const endLabel = (id: string) => NAMES.get(id) ?? id;
