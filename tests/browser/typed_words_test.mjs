// What a person types stays where they typed it while they look at another tab or project, and
// the page asks before it is left with words unsent.
import assert from "node:assert/strict";
import { test } from "node:test";

import { BOUGHS, KEY, asksBeforeLeaving, person, press, sees, withVelmora } from "./harness.mjs";

const WORLD = {
  settings: "OPERATOR_MODE = true",
  rules: [
    { on: "", say: "What keeps you from deciding?" },
    { on: "extract the two options", say: { option_a: "Stay", option_b: "Move" } },
    { on: "Reply with the single word: OK", say: "OK" },
    { on: "NARRATIVE ELICITATION", say: "What does your bakery do for the street?" },
    { on: "Ask exactly one question per turn", say: "Who cooks on weekdays?" },
    { on: "The 8 life domains are", say: { boughs: ["BOUGH_CARE"] } },
    { on: "have no declared commitments", say: {} },
    { on: "practically executable", say: { flag: "clean" } },
    {
      on: "AGENTIC OPTION ASSESSMENT",
      say: {
        options: [
          { name: "Stay", impacts: [{ id: "BOUGH_CARE", severity: "STRENGTHEN" }] },
          { name: "Move", impacts: [{ id: "BOUGH_CARE", severity: "DEGRADE" }] },
        ],
      },
    },
    { on: "SYNTHESIS OPENING (CALL A)", say: { opening_insight: "Your graph leans to care." } },
    { on: "SYNTHESIS OPENING (CALL B)", say: "What would moving cost your mother?" },
  ],
};

const field = (page, name) => page.getByRole("textbox", { name, exact: true });
const link = (page, name) => page.getByRole("link", { name, exact: true }).click();

async function openDecide(page) {
  await page.goto("/app#decide");
  await press(page, "Decide anyway");
}

async function assessTwoOptions(page) {
  await openDecide(page);
  await field(page, "The situation").fill("My lease ends in June.");
  await field(page, "Name of option 1").fill("Stay");
  await field(page, "Name of option 2").fill("Move");
  await press(page, "Assess the options");
  await page.getByRole("region", { name: "Move", exact: true }).waitFor();
  await press(page, "Open the conversation");
  await sees(page, "What would moving cost your mother?");
}

async function briefTwoProjects({ page, api, home }) {
  await person(api, home, "Ann", BOUGHS);
  for (const name of ["Kitchen", "Garden"]) {
    await api("POST", "/project/create", { name, participants: ["Ann"] });
  }
  await page.goto("/collective-login");
  await page.getByLabel("Project", { exact: true }).selectOption("Kitchen");
  await press(page, "Start the briefing");
  await sees(page, "Who cooks on weekdays?");
}

async function pickProject(page, name) {
  await page.getByLabel("Project", { exact: true }).selectOption(name);
  await page.getByRole("heading", { name, exact: true }).waitFor();
}

async function enterOrganisation(page) {
  await page.goto("/moral");
  await page.getByLabel("Contributor tag").fill("ann");
  await page.getByLabel("Provider key").fill(KEY);
  await press(page, "Enter");
  await sees(page, "Speaking as ann");
}

async function startOrganisationInterview(page) {
  await enterOrganisation(page);
  await link(page, "Explorer");
  await press(page, "Start the interview");
  await sees(page, "What does your bakery do for the street?");
}

/**
 * Each row opens a page, where it may have filled fields already, types into its fields, goes
 * elsewhere and comes back: the words are where they were, with what had been said, and the page
 * still asks before it is left.
 */
const AWAY_AND_BACK = [
  {
    where: "Decide, before an assessment, and another tab",
    open: ({ page }) => openDecide(page),
    typed: [
      ["The situation", "My lease ends in June and a job is offered in Leeds."],
      ["Name of option 1", "Stay"],
      ["What option 1 means", "Keep the flat near Mum"],
      ["Name of option 2", "Move"],
      ["What option 2 means", "Take the job in Leeds"],
    ],
    away: (page) => link(page, "Health"),
    back: (page) => link(page, "Decide"),
    said: [],
  },
  {
    where: "Decide, after an assessment, and another tab",
    open: ({ page }) => assessTwoOptions(page),
    filled: [["The situation", "My lease ends in June."]],
    typed: [["Your message (Counsel)", "I would miss Sundays."]],
    away: (page) => link(page, "Health"),
    back: (page) => link(page, "Decide"),
    said: ["What would moving cost your mother?"],
  },
  {
    where: "the organisation's Explorer, and its Test tab",
    open: ({ page }) => startOrganisationInterview(page),
    typed: [["Your answer", "We bake for the whole street."]],
    away: (page) => link(page, "Test"),
    back: (page) => link(page, "Explorer"),
    said: ["What does your bakery do for the street?"],
  },
  {
    where: "the organisation's Decide, and its Test tab",
    open: async ({ page }) => {
      await enterOrganisation(page);
      await link(page, "Decide");
    },
    typed: [
      ["Option", "Pairs by turns"],
      ["What it means", "Two people on every night shift"],
    ],
    away: (page) => link(page, "Test"),
    back: (page) => link(page, "Decide"),
    said: [],
  },
  {
    where: "a project's briefing, and another project",
    open: briefTwoProjects,
    typed: [["Your message (Briefing)", "Ann cooks, Bob works late."]],
    away: (page) => pickProject(page, "Garden"),
    back: (page) => pickProject(page, "Kitchen"),
    said: ["Who cooks on weekdays?"],
  },
];

for (const [
  row,
  { where, open, filled = [], typed, away, back, said },
] of AWAY_AND_BACK.entries()) {
  test(`typed words are kept: ${where}`, () =>
    withVelmora(WORLD, async (world) => {
      const { page, api, inspect } = world;
      await api("POST", "/user/setup", { name: "Ada" });
      await open(world);
      for (const [name, text] of typed) await field(page, name).fill(text);
      assert.equal(await asksBeforeLeaving(page), true, "asks before it is left");
      await page.evaluate(() => (window.sameDocument = true));
      await away(page);
      await back(page);
      for (const [name, text] of [...filled, ...typed]) {
        assert.equal(await field(page, name).inputValue(), text, `${where}: ${name}`);
      }
      for (const text of said) await sees(page, text);
      assert.equal(await page.evaluate(() => window.sameDocument), true, "not loaded again");
      await field(page, typed[0][0]).scrollIntoViewIfNeeded();
      await inspect(`typed-words-${row}`);
      assert.equal(await asksBeforeLeaving(page), true, "still asks before it is left");
    }));
}

test("options found in Build join those typed in Decide", () =>
  withVelmora(WORLD, async ({ page, api }) => {
    await api("POST", "/user/setup", { name: "Ada" });
    await openDecide(page);
    await field(page, "The situation").fill("My lease ends in June.");
    await field(page, "Name of option 1").fill("Wait a year");
    await link(page, "Build");
    await press(page, "Reflect on my graph");
    await page.getByLabel("Your message (Reflect conversation)").fill("Leeds or here?");
    await press(page, "Send");
    await sees(page, "What keeps you from deciding?");
    await press(page, "Weigh the options in Decide");
    await field(page, "Name of option 3").waitFor();
    const names = [1, 2, 3].map((row) => field(page, `Name of option ${row}`).inputValue());
    assert.deepEqual(await Promise.all(names), ["Wait a year", "Stay", "Move"]);
    assert.equal(await field(page, "The situation").inputValue(), "My lease ends in June.");
  }));

/** Names typed into Settings, and the name that the service holds afterwards. */
const NAMES = [
  { typed: "", holds: "Ada" },
  { typed: "   ", holds: "Ada" },
  { typed: "\u200b", holds: "Ada" },
  { typed: "\u3164\u200d", holds: "Ada" },
  { typed: " Bea ", holds: "Bea" },
];

test("Settings says a name is saved only once the service has saved it", () =>
  withVelmora({ ...WORLD, refusals: [400] }, async ({ page, api }) => {
    await api("POST", "/user/setup", { name: "Ada" });
    await page.goto("/app#settings");
    const card = page.getByRole("region", { name: "Name", exact: true });
    for (const { typed, holds } of NAMES) {
      await card.getByLabel("Your name", { exact: true }).fill(typed);
      await press(page, "Save name");
      const notices = card.getByRole("alert").or(card.getByRole("status"));
      const told = notices.filter({ hasNotText: "Saving" }).last();
      await told.waitFor();
      const saved = holds !== "Ada";
      assert.equal(/Name saved\./.test(await told.innerText()), saved, JSON.stringify(typed));
      assert.equal((await api("GET", "/user/setup-status")).name, holds, JSON.stringify(typed));
      await page.reload();
      assert.equal(await card.getByLabel("Your name", { exact: true }).inputValue(), holds);
    }
  }));
