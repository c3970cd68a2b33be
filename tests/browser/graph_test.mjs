// The graph's editor in the service, and its map at the terminal.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";

import { HOSTILE, PROGRAMS, programEnvironment, withVelmora } from "./harness.mjs";

const WORLD = {
  settings: "OPERATOR_MODE = true",
  refusals: [422],
  rules: [
    {
      on: "MANIFOLD WIRING",
      say: { basal_connections: ["BOUGH_MASTERY", "ROOT_BEAUTY"], strength: 0.8 },
    },
    { on: "SUBTASK WIRING", say: { description: HOSTILE, basal_connections: ["BOUGH_CARE"] } },
  ],
};

/** Two clusters of Boughs that no Leaf joins yet. Gives the session. */
async function plant(api) {
  const { session_id } = await api("POST", "/session/create", {});
  const post = (path, body) => api("POST", path, { session_id, ...body });
  const { id: fit } = await post("/branches/create", {
    name: "Staying strong for the long run",
    description: "Keeping a body that can carry the people I love.",
    basal_connections: ["BOUGH_VITALITY"],
  });
  const leaves = [
    ["Walk with Dad", "Walking along the river with my father on Saturdays", ["CARE"], [fit]],
    ["Cook at home", "Cooking a proper dinner for the family most nights", ["CARE"], [fit]],
    [
      "Cello practice",
      "Practising the cello for an hour before work",
      ["MASTERY", "AESTHETICS"],
      [],
    ],
    ["Life drawing", "Drawing from the model at the evening class", ["MASTERY", "AESTHETICS"], []],
  ];
  for (const [name, description, boughs, branch_connections] of leaves) {
    const basal_connections = boughs.map((bough) => `BOUGH_${bough}`);
    await post("/nodes/create", { name, description, basal_connections, branch_connections });
  }
  return { session_id, post };
}

test("a Leaf is made, wired, retired, restored and deleted", () =>
  withVelmora(WORLD, async ({ page, api, inspect }) => {
    const dialog = page.getByRole("dialog").last();
    const button = (name, within = dialog) => within.getByRole("button", { name, exact: true });
    const field = (name) => dialog.getByLabel(name, { exact: true });
    const section = (name) => page.getByRole("region", { name, exact: true });
    const closed = () => page.getByRole("dialog").first().waitFor({ state: "detached" });
    const LEAF = "Sunday lunch? #1 / 100% é";

    await page.goto("/nodes");
    await page.getByRole("button", { name: "Care Add a first Leaf" }).waitFor();
    await inspect("graph-empty");
    await plant(api);

    await button("Add a Branch", page).click();
    await field("Name").fill("Being there for my family");
    await field("Bough").selectOption("Care");
    await button("Add").click();
    await button("Add a Leaf to Being there for my family", section("Care")).click();
    await field("Name").fill(LEAF);
    await field("Description").fill("One ought to cook");
    await button("Add").click();
    assert.match(await dialog.getByRole("alert").innerText(), /too short[^]*\('one ought…'\)/);
    assert.equal(await field("Name").inputValue(), LEAF);
    await inspect("graph-refused");
    await field("Description").fill("Cooking lunch for my mother every Sunday");
    await button("Add").click();

    await button(LEAF, section("Care")).click();
    await button("Suggest connections").click();
    await dialog.getByLabel("Beauty (Root)").uncheck();
    await button("Connect these").click();
    await button("Remove: Furthers Mastery").waitFor();
    for (const [kind, target] of [
      ["Hinders another Leaf", "Cello practice"],
      ["Hinders a Bough or Root", "Vitality"],
    ]) {
      await button("Add a connection").click();
      await field("This Leaf").selectOption(kind);
      await field("Which one").selectOption(target);
      await button("Connect").click();
      await button(`Remove: Hinders ${target}`).waitFor();
    }
    await button("Remove: Hinders Vitality").click();
    await button("Remove: Hinders Vitality").waitFor({ state: "detached" });

    await button("Add a sub-task").click();
    await field("Name").fill("Shop");
    await button("Suggest one").click();
    await dialog.locator("option:checked", { hasText: "Care" }).waitFor({ state: "attached" });
    await button("Add").click();
    await section("Care").getByText(HOSTILE).waitFor();
    await inspect("graph-leaf");
    await page.keyboard.press("Escape");
    await closed();
    assert.equal(await page.evaluate(() => document.activeElement.textContent), LEAF);
    await inspect("graph");

    await button(LEAF, section("Mastery")).click();
    await button("Release…").click();
    await page.getByText("joining Care–Mastery").waitFor();
    await inspect("graph-release");
    await button("Release").click();
    await button(LEAF, section("Retired")).click();
    await button("Restore").click();
    await section("Retired").waitFor({ state: "detached" });

    await button("Being there for my family", page).click();
    await field("Name").fill("Family");
    await button("Save the wording").click();
    // A Branch grows from one of the eight Boughs, and from nothing else.
    const offered = await field("Bough").locator("option").allInnerTexts();
    assert.equal(offered.length, 9, offered.join(", "));
    assert.ok(offered.every((name) => !name.includes("(Root)")));
    await field("Bough").selectOption("Character");
    await button("Save the connection").click();
    await section("Character").getByText("Family", { exact: true }).waitFor();
    await inspect("graph-branch");
    await button("Close").click();

    await button(LEAF, section("Character")).click();
    await button("Delete…").click();
    const asked = page.getByRole("dialog", { name: "Delete this Leaf?" });
    assert.deepEqual(await asked.getByRole("button").allInnerTexts(), ["Keep it", "Delete"]);
    await button("Delete").click();
    await closed();
    await page.reload();
    await section("Character").waitFor();
    assert.equal(await page.getByText(LEAF).count(), 0);
    assert.equal(await page.title(), "My Graph · Velmora");
  }));

/** Runs the terminal program on a copy of a graph, asks for "/graph" and gives `visit` the address. */
async function withMap(home, graph, visit) {
  await mkdir(join(home, ".zeq-kg"), { recursive: true });
  await writeFile(join(home, ".zeq-kg/User.db"), graph);
  const child = spawn(join(PROGRAMS, "zeq_main"), { env: programEnvironment(home) });
  const closed = once(child, "close");
  let output = "";
  child.stdout.on("data", (bytes) => (output += bytes));
  child.stdin.write("i\n");
  const shown = async (pattern) => {
    while (!pattern.test(output)) {
      await Promise.race([once(child.stdout, "data"), closed.then(() => assert.fail(output))]);
    }
    return output.match(pattern);
  };
  try {
    await shown(/Person > /);
    child.stdin.write("/graph\n");
    const [line, address] = await shown(/running at (\S+)\n|\[GRAPH ERROR\].*\n/);
    await visit(address ?? assert.fail(line));
  } finally {
    child.stdin.end();
    await closed;
  }
}

test('"/graph" draws the graph, and tells of each node in words', () =>
  withVelmora(WORLD, async ({ page, api, home, inspect }) => {
    const { session_id, post } = await plant(api);
    const description = "Answering every message on the day it comes";
    const { id } = await post("/nodes/create", {
      name: HOSTILE,
      description,
      basal_connections: ["BOUGH_DIALECTIC"],
    });
    await post(`/nodes/${encodeURIComponent(id)}/hinders-commit`, {
      basal_connections: ["BOUGH_CARE"],
    });
    await post("/explore/subtask/commit", { parent_id: id, name: "Clear the inbox" });
    const backup = await page.request.get(`/graph/backup?session_id=${session_id}`);

    await withMap(join(home, "terminal"), await backup.body(), async (address) => {
      await page.goto(address);
      await page.locator("canvas").first().waitFor();
      await inspect("map");
      await page.getByLabel("Find", { exact: true }).selectOption(`Leaf: ${HOSTILE}`);
      await page.getByRole("heading", { name: HOSTILE }).waitFor();
      assert.deepEqual(await page.getByRole("listitem").allInnerTexts(), [
        "Furthers Dialectic 0.50",
        "Hinders Care 0.50",
        "Has the sub-task Clear the inbox",
      ]);
      await inspect("map-chosen");
    });
  }));
