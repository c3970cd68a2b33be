// A coordinator briefs a project, agrees its ends, and reads what its assessed options do.
import assert from "node:assert/strict";
import { test } from "node:test";

import { BOUGHS, HOSTILE, person, withVelmora } from "./harness.mjs";

const BRIEF = [
  "THE DECISION: where the family lives.",
  "CONSTRAINTS: one income.",
  "STAKES: Ann's school.",
  "OPEN QUESTIONS: none.",
].join("\n");

const WORLD = {
  settings: "OPERATOR_MODE = true",
  rules: [
    { on: "Ask exactly one question per turn", say: "Who cooks on weekdays?" },
    { on: "produce a concise structured brief", say: BRIEF },
    {
      on: "DOMAIN CLASSIFICATION",
      say: { bough_id: "BOUGH_CARE", coherence_note: HOSTILE },
    },
    {
      on: "AGENTIC OPTION ASSESSMENT",
      say: {
        options: [
          { name: "Stay", impacts: [{ id: "BOUGH_CARE", severity: "STRENGTHEN" }] },
          { name: "Move", impacts: [{ id: "BOUGH_CARE", severity: "DESTROY" }] },
        ],
      },
    },
    { on: "practically executable", say: { flag: "clean" } },
    { on: "modeling the personal impact", say: { impacts: [] } },
    { on: "OPTION UNDER REVIEW", say: `Move leaves Ann the least. ${HOSTILE}` },
  ],
};

test("a coordinator briefs a project, agrees an end and tests a contested option", () =>
  withVelmora(WORLD, async ({ page, api, home, inspect }) => {
    const button = (name) => page.getByRole("button", { name, exact: true });
    const field = (name) => page.getByLabel(name, { exact: true });
    const card = (name) => page.getByRole("region", { name, exact: true });

    await person(api, home, "Ann", BOUGHS.slice(0, 4));
    await person(api, home, "Bob", BOUGHS);
    await page.goto("/collective-login");
    await page.getByText("New project").click();
    await field("Project name").fill("Home");
    await field("Participants").fill("Ann\nBob");
    await button("Create project").click();
    await page.getByRole("heading", { name: "Home", exact: true }).waitFor();

    const briefing = card("Briefing");
    await briefing.getByRole("button", { name: "Start the briefing" }).click();
    await briefing.getByText("Who cooks on weekdays?").waitFor();
    const message = briefing.getByLabel("Your message (Briefing)");
    await message.fill("Ann cooks, Bob works late.");
    await briefing.getByRole("button", { name: "Send" }).click();
    await briefing.getByText("Ann cooks, Bob works late.").waitFor();
    await briefing.getByText("Who cooks on weekdays?").nth(1).waitFor();
    await inspect("deliberation-briefing");
    await message.fill("Ready");
    await briefing.getByRole("button", { name: "Send" }).click();
    await briefing.getByText("THE DECISION: where the family lives.").waitFor();
    const stored = await api("GET", "/project/Home");
    assert.equal(stored.description, BRIEF);

    const ends = card("Ends");
    await ends.getByLabel("Requirement", { exact: true }).fill("Eat together");
    await ends.getByLabel("The end it serves", { exact: true }).fill("Shared meals");
    await ends.getByLabel("Proposed by", { exact: true }).fill("Ann");
    await ends.getByRole("button", { name: "Propose end" }).click();
    await ends.getByText("“Eat together” is proposed under Care.").waitFor();
    await ends.getByText(HOSTILE).waitFor();
    await ends.getByLabel("Reviewing as", { exact: true }).fill("Bob");
    await ends.getByRole("button", { name: "Abstain on Eat together" }).click();
    await ends.getByText("Bob: abstained").waitFor();
    await ends.getByRole("button", { name: "Ratify Eat together" }).click();
    await ends.locator(".badge", { hasText: "ratified" }).waitFor();
    await inspect("deliberation-ends");

    await field("Add options").fill("Stay: Keep the flat\nMove: Take the job");
    await button("Register options").click();
    await card("Options").getByText("Take the job").waitFor();
    await button("Check and assess").click();
    await page
      .getByRole("dialog", { name: "Assess with gaps?" })
      .getByRole("button", { name: "Assess anyway" })
      .click();
    await card("Assess on this computer")
      .getByText("Rights analysis is the mandatory next step")
      .waitFor();

    const analyses = card("Analyses");
    await analyses.getByRole("button", { name: "Find coverage gaps" }).click();
    await analyses.getByText("100 % of the Boughs").waitFor();
    await analyses.getByRole("button", { name: "Plan the tasks" }).click();
    await analyses.getByText("The plan is").waitFor();
    assert.match(await analyses.locator("thead").innerText(), /Task\s+Ann\s+Bob/);

    const decision = card("Decision");
    await decision.getByLabel("Option", { exact: true }).selectOption("Move");
    await decision.getByLabel("Contested by").fill("Bob");
    await decision.getByRole("button", { name: "Contest", exact: true }).click();
    await decision.getByText("“Move” is contested by Bob.").waitFor();
    await decision.getByRole("button", { name: "Run Rights Test" }).click();
    await decision.getByText("Move leaves Ann the least.", { exact: false }).waitFor();
    assert.ok(await decision.getByText(HOSTILE, { exact: false }).isVisible());
    const results = await api("GET", "/project/Home/results");
    const verdict = results.contestations[0].rights_verdict;
    assert.notEqual(verdict, "");
    await decision.getByText(verdict.toLowerCase().replace(/_/g, " ")).waitFor();
    assert.notEqual(await page.title(), "owned");
    await inspect("deliberation-rights");
  }));
