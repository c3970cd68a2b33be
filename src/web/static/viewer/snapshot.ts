import type { Model } from "../api/client";
import { BOUGHS, ROOTS } from "../api/ends";

/** The graph as the service's snapshot of it gives it. */
export type Snapshot = Model<"GraphSnapshot">;
export type GraphNode = Model<"SnapshotNode">;
export type GraphEdge = Model<"SnapshotEdge">;
export type Kind = GraphNode["kind"];

export const labelOf = (node: GraphNode) =>
  [...ROOTS, ...BOUGHS].find(({ id }) => id === node.id)?.name ?? node.name;

const COLUMNS: Record<Kind, number> = {
  root: 0,
  bough: 1,
  branch: 2,
  leaf: 3,
  threat: 4,
  entity: 4,
};

export interface Place {
  column: number;
  row: number;
}

/** The node beside which this one is drawn: its parent task, else the nearest that it touches. */
function parentOf(node: GraphNode, edges: GraphEdge[], columnOf: (id: string) => number) {
  const container = edges.find(({ type, target }) => type === "CONTAINS" && target === node.id);
  const joining = COLUMNS[node.kind] > COLUMNS.leaf ? "HINDERS" : "FURTHERS";
  const touched = edges
    .filter(({ type, source, target }) => type === joining && [source, target].includes(node.id))
    .map(({ source, target }) => (source === node.id ? target : source))
    .filter((id) => columnOf(id) < COLUMNS[node.kind]);
  return container?.source ?? touched.sort((a, b) => columnOf(b) - columnOf(a))[0];
}

/** A tree from left to right, in which no two nodes overlap and a parent is level with its children. */
export function placesOf({ nodes, edges }: Snapshot) {
  const columns = new Map(nodes.map(({ id, kind }) => [id, COLUMNS[kind]]));
  const parents = new Map(
    nodes.map((node) => [node, parentOf(node, edges, (id) => columns.get(id)!)]),
  );
  const places = new Map<string, Place>();
  let freeRow = 0;

  function place(node: GraphNode, leftmost: number) {
    if (places.has(node.id)) return;
    const own = { column: Math.max(leftmost, COLUMNS[node.kind]), row: freeRow };
    places.set(node.id, own);
    for (const child of nodes) if (parents.get(child) === node.id) place(child, own.column + 1);
    if (freeRow === own.row) freeRow++;
    own.row = (own.row + freeRow - 1) / 2;
  }

  const roots = ROOTS.flatMap(({ id }) => nodes.filter((node) => node.id === id));
  // Last come those that only a cycle of sub-tasks leads to.
  for (const node of [...roots, ...nodes.filter((each) => !parents.get(each)), ...nodes])
    place(node, 0);
  return places;
}
