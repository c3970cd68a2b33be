import assert from "node:assert/strict";
import { readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";

import { HOSTILE, KEY, withVelmora } from "./harness.mjs";

const REVIEW = "GRAPH AUGMENTATION";
const REFINE = "The user was shown these proposed graph additions";

const propose = (...branches) =>
  branches.map(([name, bough]) => ({ name: "propose_node", arguments: { name, bough } }));

const MAXIM = "I will call my sister on Sundays to stay close";

const RULES = [
  { on: "", say: "What keeps you from calling her?" },
  { on: "Summarise in 2-3 sentences", say: "They miss their sister." },
  { on: "extract the principle", say: `Here: {"maxim": "${MAXIM}"}` },
  { on: "LIGHT — Read this conversation transcript", say: "Calling my sister" },
  { on: REVIEW, tools: propose(["Call my sister weekly", "care"], ["Keep a journal", "mastery"]) },
  {
    on: REFINE,
    say: [
      {
        name: "Ring my sister on Sundays",
        description: "A weekly call.",
        basal_connections: ["BOUGH_CARE"],
        action: "new",
      },
      { name: "Keep a journal", basal_connections: ["BOUGH_MASTERY"], action: "new" },
    ],
  },
];

const press = (page, name) => page.getByRole("button", { name, exact: true }).first().click();
const sees = (within, text) => within.getByText(text).first().waitFor();

/** Moves the check-in clock back, as though it had fallen due a day ago after `cycle` firings. */
async function dueCheckin(home, cycle) {
  const file = join(home, ".zeq-kg", "User_checkin.json");
  const stored = JSON.parse(await readFile(file, "utf8"));
  const last_checkin_at = new Date(Date.now() - 31 * 86_400_000).toISOString().slice(0, 19);
  await writeFile(file, JSON.stringify({ ...stored, last_checkin_at, checkin_cycle: cycle }));
}

test("a person reflects, commits Branches, finds the talk again and answers the check-in", () =>
  withVelmora({ rules: RULES }, async ({ page, api, home, inspect }) => {
    await api("POST", "/user/apikey/save", { owner: "User", api_key: KEY });
    await api("POST", "/user/setup", { name: "Ada" });
    const { session_id } = await api("POST", "/session/create", {});
    await api("POST", "/nodes/create", {
      session_id,
      name: "Learn the cello",
      description: "Practising the cello every evening with a teacher",
      basal_connections: ["BOUGH_MASTERY"],
    });

    await page.goto("/app#build");
    await press(page, "Reflect on my graph");
    const talk = page.getByRole("log", { name: "Reflect conversation" });
    await sees(talk, "What has been on your mind lately?");
    await inspect("build-opening");

    await page.getByLabel("Your message (Reflect conversation)").fill(`My sister. ${HOSTILE}`);
    await press(page, "Send");
    await sees(talk, "What keeps you from calling her?");
    await sees(talk, HOSTILE);
    assert.equal(await page.locator("main img").count(), 0);

    await press(page, "Close and review");
    const table = page.locator("table.proposals");
    await sees(table, "Call my sister weekly");
    await inspect("build-proposals");
    await page.getByLabel("Change something").fill("Say Sundays.");
    await press(page, "Refine");
    await sees(table, "Ring my sister on Sundays");
    await press(page, "Add them to my graph");
    await sees(page, "Added 2 commitments to your graph.");

    const archive = page.getByRole("region", { name: "Past conversations" });
    await sees(archive, "Calling my sister");
    await page.getByRole("button", { name: "Star" }).click();
    await page.getByRole("button", { name: "Unstar" }).waitFor();
    await press(page, "Read");
    await sees(page.getByRole("dialog"), "My sister.");
    await inspect("build-archive-read");
    await page.getByRole("dialog").getByRole("button", { name: "Close" }).click();
    await press(page, "Continue");
    await sees(talk, "What keeps you from calling her?");
    await page.getByLabel("Your message (Reflect conversation)").waitFor();
    await inspect("build-archive");

    await press(page, "Test a maxim from this");
    const message = page.getByRole("textbox", { name: "Your message" });
    await page.waitForFunction(() => location.hash === "#test");
    assert.equal(await message.inputValue(), `/test virtue ${MAXIM}`);
    await page.getByRole("link", { name: "Build" }).click();

    const listed = JSON.stringify(await api("GET", `/nodes/list?session_id=${session_id}`));
    assert.match(listed, /Ring my sister on Sundays/);

    await dueCheckin(home, 2);
    await page.reload();
    await sees(page, "may Velmora also ask whether you have let any Leaf go?");
    await inspect("build-checkin-consent");
    await press(page, "Yes, ask me");
    await page.getByRole("button", { name: "Yes, ask me" }).waitFor({ state: "detached" });
    await dueCheckin(home, 0);
    await page.reload();
    await sees(page, "Have you finished any of your active Leaves?");
    await press(page, "Review my Leaves");
    await sees(page, "Learn the cello");
    await inspect("build-checkin-picker");
    await press(page, "Confirm dormant");
    await sees(page, "stays, resting for now.");

    await page.getByRole("link", { name: "Settings" }).click();
    const checkins = page.getByRole("region", { name: "Check-ins" });
    await checkins.getByLabel("Every third month, also ask whether I have let any go").waitFor();
    assert.equal(
      await checkins
        .getByLabel("Every third month, also ask whether I have let any go")
        .isChecked(),
      true,
    );
    await checkins.getByLabel("Ask me each month whether I have finished any Leaves").click();
    // The box changes once the choice is saved.
    await checkins
      .locator("label", { hasText: "Ask me each month" })
      .locator("input:not(:checked)")
      .waitFor();
    const preferences = await api("POST", "/individual/checkin/preferences", { session_id });
    assert.deepEqual(preferences, { checkin_opt_out: true, abandonment_consent: true });
  }));

test("Enter sends a message, and nothing typed is lost by a review or a fresh start", () =>
  withVelmora({ rules: RULES }, async ({ page, api, inspect }) => {
    await api("POST", "/user/apikey/save", { owner: "User", api_key: KEY });
    await api("POST", "/user/setup", { name: "Ada" });
    const sent = [];
    page.on("request", (request) => {
      const path = new URL(request.url()).pathname;
      if (path.startsWith("/explore/think/")) sent.push([path, request.postDataJSON()?.input]);
    });
    await page.goto("/app#build");
    await press(page, "Reflect on my graph");
    const talk = page.getByRole("log", { name: "Reflect conversation" });
    const box = page.getByLabel("Your message (Reflect conversation)");
    await box.fill("My sister.");
    await box.press("Shift+Enter");
    await box.pressSequentially("She lives far away.");
    await box.press("Enter");
    await sees(talk, "She lives far away.");
    assert.equal(await box.inputValue(), "");
    assert.deepEqual(sent.at(-1), ["/explore/think/turn", "My sister.\nShe lives far away."]);

    await box.fill("I miss her.");
    await inspect("build-unsent");
    await press(page, "Close and review");
    await sees(page.locator("table.proposals"), "Call my sister weekly");
    assert.deepEqual(
      sent.slice(-2).map(([path, input]) => [path, input]),
      [
        ["/explore/think/turn", "I miss her."],
        ["/explore/think/close", undefined],
      ],
      "what was still in the box is said before the review",
    );

    await page
      .getByRole("region", { name: "Past conversations" })
      .getByText("Calling my sister")
      .waitFor();
    await press(page, "Continue");
    await sees(talk, "I miss her.");
    await box.fill("And my brother.");
    await press(page, "Start afresh");
    const asked = page.getByRole("dialog", { name: "Start the conversation afresh?" });
    await sees(asked, "What you have not sent yet is dropped.");
    await inspect("build-start-afresh");
    await asked.getByRole("button", { name: "Keep talking" }).click();
    await asked.waitFor({ state: "detached" });
    await sees(talk, "I miss her.");
    assert.equal(await box.inputValue(), "And my brother.");
    await press(page, "Start afresh");
    await asked.getByRole("button", { name: "Start afresh" }).click();
    await asked.waitFor({ state: "detached" });
    await talk.getByText("I miss her.").waitFor({ state: "detached" });
    assert.equal(await box.inputValue(), "");
  }));

const ORG_RULES = [
  { on: "", say: `What does your role ask of you?\n\n[NARRATIVE_COMPLETE]` },
  { on: "(ORG TRACK)", tools: propose(["Keep the rota fair", "politeia"]) },
];

test("a participant reflects on their role from My Commitments", () =>
  withVelmora({ rules: ORG_RULES }, async ({ page, api, inspect }) => {
    await api("POST", "/user/apikey/save", { owner: "ann", api_key: KEY });
    await page.goto("/moral");
    await page.getByLabel("Contributor tag").fill("ann");
    await press(page, "Enter");
    await page.getByRole("link", { name: "My Commitments" }).click();
    await press(page, "Reflect on my role");
    const talk = page.getByRole("log", { name: "Reflect conversation" });
    await sees(talk, "What does your role ask of you?");
    assert.equal(await page.getByText("[NARRATIVE_COMPLETE]").count(), 0);
    await page.getByLabel("Your message (Reflect conversation)").fill("I plan the shifts.");
    await press(page, "Send");
    await press(page, "Close and review");
    await sees(page.locator("table.proposals"), "Keep the rota fair");
    await inspect("org-reflect-proposals");
    await press(page, "Add them to my graph");
    await sees(page, "Added 1 commitment to your section of the graph.");
    await sees(page.getByRole("main"), "Keep the rota fair");
  }));
