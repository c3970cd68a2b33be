/**
 * The repairs that an audit finding proposes, carried out through the routes that edit the graph.
 * The audit itself never changes the graph.
 */
import type { FixAction } from "../api/decide";
import type { GraphApi } from "../api/graph";
import { endLabel } from "../decide/words";
import { withSubtasks } from "../graph/outline";

const field = (action: FixAction, key: string) => String(action[key] ?? "");

interface Repair {
  /** In words, for the person who decides whether to let it happen. */
  describe: (action: FixAction) => string;
  apply: (graph: GraphApi, action: FixAction) => Promise<unknown>;
}

async function rewireLeaf(graph: GraphApi, action: FixAction) {
  const [leaf, branch] = [field(action, "leaf_id"), field(action, "to_branch_id")];
  const found = withSubtasks((await graph.tree()).projects).find(({ id }) => id === leaf);
  for (const { id } of found?.branches_wired ?? []) {
    if (id !== branch) await graph.disconnect(leaf, "branches_wired", id);
  }
  await graph.connect(leaf, "branches_wired", [{ id: branch }]);
}

async function rewireBranch(graph: GraphApi, action: FixAction) {
  const [branch, bough] = [field(action, "branch_id"), field(action, "to_bough_id")];
  const found = (await graph.tree()).branches.find(({ id }) => id === branch);
  for (const { id } of found?.fens ?? []) {
    if (id.startsWith("BOUGH_") && id !== bough) await graph.unwireBranch(branch, id);
  }
  await graph.moveBranch(branch, { id: bough });
}

const REPAIRS: Record<string, Repair> = {
  update_branch: {
    describe: (a) => `Rename the Branch ${field(a, "branch_id")} to “${field(a, "name")}”`,
    apply: (graph, a) =>
      graph.rewordBranch(field(a, "branch_id"), {
        name: field(a, "name"),
        description: field(a, "desc"),
      }),
  },
  delete_branch: {
    describe: (a) => `Delete the Branch ${field(a, "branch_id")}`,
    apply: (graph, a) => graph.deleteBranch(field(a, "branch_id")),
  },
  rewire_leaf_branch: {
    describe: (a) => `Move the Leaf ${field(a, "leaf_id")} under ${field(a, "to_branch_id")}`,
    apply: rewireLeaf,
  },
  rewire_branch_bough: {
    describe: (a) =>
      `Move the Branch ${field(a, "branch_id")} to ${endLabel(field(a, "to_bough_id"))}`,
    apply: rewireBranch,
  },
  create_branch: {
    describe: (a) => `Add the Branch “${field(a, "name")}” under ${endLabel(field(a, "bough_id"))}`,
    apply: (graph, a) =>
      graph.createBranch(
        { name: field(a, "name"), description: field(a, "desc") },
        field(a, "bough_id"),
      ),
  },
  add_hinders: {
    describe: (a) =>
      `Say that ${field(a, "from_id")} hinders ${field(a, "to_id")} (${field(a, "weight")})`,
    apply: (graph, a) =>
      graph.connect(field(a, "from_id"), "project_hinders", [
        { id: field(a, "to_id"), weight: Number(a.weight) },
      ]),
  },
  remove_hinders: {
    describe: (a) => `Say that ${field(a, "from_id")} no longer hinders ${field(a, "to_id")}`,
    apply: (graph, a) =>
      graph.disconnect(field(a, "from_id"), "project_hinders", field(a, "to_id")),
  },
  update_hinders: {
    describe: (a) =>
      `Weigh how ${field(a, "from_id")} hinders ${field(a, "to_id")} at ${field(a, "new_weight")}`,
    apply: (graph, a) =>
      graph.connect(field(a, "from_id"), "project_hinders", [
        { id: field(a, "to_id"), weight: Number(a.new_weight) },
      ]),
  },
};

export const describeRepair = (action: FixAction) =>
  REPAIRS[action.op]?.describe(action) ?? `An operation Velmora does not know: ${action.op}`;

/** One after another; the first that fails stops the rest. */
export async function applyRepairs(graph: GraphApi, actions: FixAction[]) {
  for (const action of actions) {
    const repair = REPAIRS[action.op];
    if (!repair) throw new Error(`Velmora cannot carry out “${action.op}”.`);
    await repair.apply(graph, action);
  }
}
