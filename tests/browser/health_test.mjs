import assert from "node:assert/strict";
import { test } from "node:test";

import { HOSTILE, KEY, press, say, sees, withVelmora } from "./harness.mjs";

// Longer than any cut that a prompt makes of it.
const MAXIM =
  "When a promise becomes inconvenient, I will quietly let it lapse, telling nobody and hoping " +
  "that my friend forgets I ever offered to help";
const MOTHER = "Visiting and helping my mother each week as she grows older and frailer";
const CARING = "Caring for my mother in the years that she has left, as she cared for me";
const DILEMMA = "Should I break my promise to help a friend move house?";

const RULES = [
  { on: "", say: "A promise binds you on the inconvenient day too." },
  {
    on: "THE TEST IN THREE STEPS",
    say:
      "STEP 1 — A promise binds you on the inconvenient day too.\n\n" +
      "STEP 2 — Universalised, the rule leaves promising standing.",
  },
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
  withVelmora({ rules: RULES }, async ({ page, api, model, inspect }) => {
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
        description: name === "Visit my mother" ? MOTHER : "I give this several hours a week.",
        basal_connections: boughs,
      });
    }
    await api("POST", "/branches/create", {
      session_id,
      name: "Caring for my mother",
      description: CARING,
      basal_connections: ["BOUGH_CARE"],
    });

    // A test whose rating failed reached no verdict, and is recalled as one not assessed.
    await model("POST", "/rules", [{ on: "CONSTITUTIVE LAW:", ending: "failure" }]);
    await page.getByRole("link", { name: "Test" }).click();
    await say(page, DILEMMA, "I would rather have the weekend to myself.", "yes");
    await press(page, "Test this maxim");
    await sees(page, "So nothing has been assessed");
    await model(
      "POST",
      "/rules",
      RULES.filter(({ on }) => on === "CONSTITUTIVE LAW:"),
    );
    await press(page, "Start afresh");
    const afresh = page.getByRole("dialog", { name: "Start the dialogue afresh?" });
    await afresh.getByRole("button", { name: "Start afresh" }).click();
    await page.getByRole("article").first().waitFor({ state: "detached" });

    await say(page, DILEMMA, "I would rather have the weekend to myself.", "yes");
    await press(page, "Test this maxim");
    await sees(page.getByRole("region", { name: "Verdict" }), "Contradiction in");
    await press(page, "This maxim is mine");
    await sees(page, `“${MAXIM}” now counts as your own.`);

    await page.getByRole("link", { name: "Health" }).click();
    await press(page, "Refresh");
    await sees(page, "over 1 claimed");
    // The claimed maxims' word stands with their score, and the rule that gives it, in words.
    const owned = page.locator(".measure", { hasText: "Coherence of your own maxims" });
    await owned.getByText(/^(Coherent|Strained|Fragmented)$/).waitFor();
    await sees(owned, /0\.93 or more|from 0\.70 to below 0\.93|below 0\.70/);
    assert.equal(await page.getByText(/STRAINED|COHERENT|FRAGMENTED/).count(), 0);
    await sees(page, "One side:");
    await inspect("health-panel");
    await sees(page, "Where your Leaves put their weight");
    // The person's own sentences, whole, without the heading that the model reads.
    const brief = page.getByRole("region", { name: "Your graph", exact: true });
    await sees(brief, "Active commitments:");
    await sees(brief, "[Contradiction in Will]");
    await sees(brief, "[Not assessed]");
    // Every sentence of the person's own, Leaf, Branch and maxim, as they wrote it.
    for (const words of [MOTHER, CARING, MAXIM]) await sees(brief, words);
    await brief.getByText(MOTHER).scrollIntoViewIfNeeded();
    await inspect("health-brief");
    // The map's names are drawn at a size that a person can read, wide and on a phone.
    const map = page.locator(".map");
    for (const width of [1200, 390]) {
      await page.setViewportSize({ width, height: 844 });
      await sees(map, "Drag the map to see the rest of it.");
      const drawn = await map.locator(".canvas").evaluate((canvas) => 15 * canvas._cyreg.cy.zoom());
      assert.ok(drawn >= 11, `the map's names are ${drawn} px high at ${width} px`);
    }
    await map.scrollIntoViewIfNeeded();
    await inspect("health-map");
    assert.equal(await page.getByText(/PERSONAL CONTEXT|HARD_VETO|TRANSDUCER_ERROR/).count(), 0);
    await sees(page, "above 0.07: Contradiction in Will");
    await page.getByText("Every verdict on the chart").click();
    await sees(page.locator(".points"), "your own");
    await sees(page.locator(".points"), "Contradiction in Will");
    await sees(page.locator(".points"), MAXIM);
    await inspect("health");

    // On a phone, the chart's words stay readable, and the thresholds' clear of every dot.
    await page.setViewportSize({ width: 390, height: 844 });
    const chart = page.locator("svg.chart");
    await chart.scrollIntoViewIfNeeded();
    const { smallest, overlaps } = await chart.evaluate((svg) => {
      const boxes = (selector) =>
        [...svg.querySelectorAll(selector)].map((e) => e.getBoundingClientRect());
      const meet = (a, b) =>
        a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      const labels = boxes(".threshold text");
      return {
        smallest: Math.min(...boxes("text").map(({ height }) => height)),
        overlaps: labels.filter((label) => boxes("circle").some((dot) => meet(label, dot))).length,
      };
    });
    assert.ok(smallest >= 11, `the chart's text is ${smallest} px high`);
    assert.equal(overlaps, 0, "a threshold's label lies on a dot");
    await page.setViewportSize({ width: 1200, height: 900 });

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
    await sees(page, "Cleared 4 Leaves and 1 Branch.");
    assert.equal((await api("GET", `/nodes/list?session_id=${session_id}`)).projects.length, 0);
  }));
