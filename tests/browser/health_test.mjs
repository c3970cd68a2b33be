import assert from "node:assert/strict";
import { test } from "node:test";

import { HOSTILE, KEY, press, say, sees, withVelmora } from "./harness.mjs";

const MAXIM = "When a promise becomes inconvenient, I will quietly let it lapse";
const DILEMMA = "Should I break my promise to help a friend move house?";

const RULES = [
  { on: "", say: "A promise binds you on the inconvenient day too." },
  { on: "Phase 1 has one job", say: "What makes keeping it hard just now?" },
  { on: "Return ONLY this JSON object", say: { move: "PROPOSE", candidate_maxim: MAXIM } },
  {
    on: "The principle you are proposing:",
    say: `Then your maxim may be this: “${MAXIM}”. Is that right?`,
  },
  {
    on: "CONSTITUTIVE LAW:",
    say: {
      impacts: [{ id: "ROOT_JUSTICE", severity: "DESTROY", reason: "Nobody could rely on it." }],
    },
  },
  {
    on: "PERSONAL COMMITMENT REVIEW:",
    say: `Your commitments lean on **Care**. ${HOSTILE}`,
  },
];

const LEAVES = [
  ["Run daily", ["BOUGH_VITALITY", "BOUGH_CARE"]],
  ["Cook for my family", ["BOUGH_CARE"]],
  ["Visit my mother", ["BOUGH_CARE", "BOUGH_CHARACTER"]],
  ["Learn the cello", ["BOUGH_MASTERY", "BOUGH_CHARACTER"]],
];

test("a person claims a tested maxim, reads their graph's health and report, and starts again", () =>
  withVelmora({ rules: RULES }, async ({ page, api, inspect }) => {
    await api("POST", "/user/apikey/save", { owner: "User", api_key: KEY });
    await api("POST", "/user/setup", { name: "Ada" });
    await page.goto("/app");
    await page.getByRole("link", { name: "Health" }).click();
    await sees(page, "No verdict has been recorded yet.");
    await sees(page, "Too few connected Leaves");
    await inspect("health-empty");

    const { session_id } = await api("POST", "/session/create", {});
    for (const [name, boughs] of LEAVES) {
      await api("POST", "/nodes/create", {
        session_id,
        name,
        description: "I give this several hours of every single week.",
        basal_connections: boughs,
      });
    }

    await page.getByRole("link", { name: "Test" }).click();
    await say(page, DILEMMA, "I would rather have the weekend to myself.", "yes");
    await press(page, "Test this maxim");
    await sees(page.getByRole("region", { name: "Verdict" }), "Contradiction in");
    await press(page, "This maxim is mine");
    await sees(page, `“${MAXIM}” now counts as your own.`);

    await page.getByRole("link", { name: "Health" }).click();
    await press(page, "Refresh");
    await sees(page, "over 1 claimed");
    await sees(page, "One side:");
    await inspect("health-panel");
    await sees(page, "Where your Leaves put their weight");
    // The person's own sentences, whole, without the heading that the model reads.
    const brief = page.getByRole("region", { name: "Your graph", exact: true });
    await sees(brief, "Active commitments:");
    await sees(brief, "[Contradiction in Will]");
    assert.equal(await page.getByText(/PERSONAL CONTEXT|HARD_VETO/).count(), 0);
    await sees(page, "above 0.07: Contradiction in Will");
    await page.getByText("Every verdict on the chart").click();
    await sees(page.locator(".points"), "your own");
    await sees(page.locator(".points"), "Contradiction in Will");
    await inspect("health");

    await page.getByLabel("What concerns you").fill("Am I spread too thin?");
    await press(page, "Write the report");
    const report = page.getByRole("region", { name: "The report" });
    await sees(report, "Your commitments lean on");
    await sees(report, HOSTILE);
    assert.equal(await page.locator("main img").count(), 0);
    await report.scrollIntoViewIfNeeded();
    await inspect("health-report");

    await press(page, "Clear my Leaves and Branches");
    const asked = page.getByRole("dialog", { name: "Clear your Leaves and Branches?" });
    assert.deepEqual(await asked.getByRole("button").allInnerTexts(), ["Keep them", "Clear them"]);
    await press(page, "Clear them");
    await sees(page, "Cleared 4 Leaves and 0 Branches.");
    assert.equal((await api("GET", `/nodes/list?session_id=${session_id}`)).projects.length, 0);
  }));
