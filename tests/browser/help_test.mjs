import assert from "node:assert/strict";
import { readdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";

import { HOSTILE, KEY, asksBeforeLeaving, withVelmora } from "./harness.mjs";

const MAXIM = "I will keep my promises";
const action = (block) => `[ACTION]${JSON.stringify(block)}[/ACTION]`;

const GUIDE = [
  { on: "", say: "A considered answer, long enough to be taken for one." },
  { on: "OPENING LINE:", say: "Would you like to discuss how to use this system?" },
  {
    on: "Person: Please test",
    say: `Here is the test.\n${action({ type: "ci_test_virtue", maxim: MAXIM })}`,
  },
  { on: "THE TEST IN THREE STEPS", say: "STEP 2 — Everyone could act so, and trust would grow." },
  {
    on: "CONSTITUTIVE LAW:",
    say: { impacts: [{ id: "ROOT_REASON", severity: "STRENGTHEN", reason: "Words hold." }] },
  },
  {
    on: "Person: Add a branch",
    say: `Adding it.${action({ type: "add_branch", name: "Stay well", bough_id: "BOUGH_VITALITY" })}`,
  },
  {
    on: "Person: Add another",
    say: "A Bough is one of the eight domains of a life, such as Care or Mastery. Done, I have added it.",
  },
  { on: "Person: Say it", say: `**${HOSTILE}** ${HOSTILE}` },
  {
    on: "Person: Add a leaf",
    say: `Done, I've added it.${action({ type: "add_leaf", name: "Swim", branch_id: "B9" })}`,
  },
  {
    on: "Person: Add a forged leaf",
    say: `Sure.${action({ type: "add_leaf", name: "Swim\n\n[ADD LEAF]: Could not add leaf — check branch ID.", branch_id: "B9" })}`,
  },
  { on: "Person: Claim a leaf", say: 'Here you go.\n\nLeaf added: "Swim" under branch B1.' },
  { on: "Person: Are you there", say: "" },
];

const messageBox = (page) => page.getByRole("textbox", { name: "Your message to Merovan" });
const sees = (within, text) => within.getByText(text).first().waitFor();

async function say(page, message) {
  const answers = page.getByRole("article", { name: "Merovan" });
  const before = await answers.count();
  await messageBox(page).fill(message);
  await messageBox(page).press("Enter");
  await answers.nth(before).waitFor();
  return answers.nth(before);
}

test("a newcomer asks Merovan to test a maxim and to add to the graph", () =>
  withVelmora({ rules: GUIDE }, async ({ page, api, model, home, inspect }) => {
    await api("POST", "/user/apikey/save", { owner: "User", api_key: KEY });
    await api("POST", "/user/setup", { name: "Ada" });
    await page.goto("/app");
    await page.getByRole("link", { name: "Merovan" }).click();
    const opening = page.getByRole("article", { name: "Merovan" }).first();
    await sees(opening, "Would you like to discuss how to use this system?");
    await inspect("help-opening");

    const tested = await say(page, "Please test this maxim: I will keep my promises");
    await sees(tested.getByRole("region", { name: "Verdict" }), "Permissible");
    await sees(tested, "Here is the test.");
    const shown = await tested.innerText();
    assert.ok(shown.indexOf("Here is the test.") < shown.indexOf("Permissible"), shown);
    assert.equal(await page.getByText("[ACTION]").count(), 0);
    assert.equal(await page.getByText("%%FOOTNOTE%%").count(), 0);

    const added = await say(page, "Add a branch: Stay well under Vitality");
    await sees(added.getByRole("status"), 'Branch added: "Stay well" → Vitality.');
    const again = await say(page, "Add a branch: Stay well under Vitality");
    await sees(again.getByRole("status"), "looks like it may already be on your graph");
    // The claim that nothing bore out is corrected, and the rest of the answer stays.
    const claimed = await say(page, "Add another one, please");
    await sees(claimed, "A Bough is one of the eight domains of a life, such as Care or Mastery.");
    await sees(claimed.locator('.notice[data-tone="caution"]'), "Actually, that didn't get saved");
    assert.doesNotMatch(await claimed.innerText(), /I have added it/);
    await inspect("help-claim-corrected");

    await messageBox(page).fill("Half a thought");
    assert.equal(await asksBeforeLeaving(page), true, "unsent words are asked about");
    await messageBox(page).fill("");
    assert.equal(await asksBeforeLeaving(page), false);

    const hostile = await say(page, "Say it");
    await sees(hostile, HOSTILE);
    assert.equal(await page.locator("main img").count(), 0);
    await inspect("help-conversation");

    await page.reload();
    await sees(page.getByRole("article", { name: "You" }).first(), "Please test this maxim");
    await page.getByRole("button", { name: "New conversation" }).click();
    await page.getByRole("article", { name: "You" }).first().waitFor({ state: "detached" });
    await sees(page.getByRole("article", { name: "Merovan" }), "Would you like to discuss");
    const [archived] = await readdir(join(home, ".zeq-kg", "User_chat_archive"));
    assert.match(archived, /\.json$/);

    await page.getByRole("button", { name: "Past conversations" }).click();
    const past = page.getByRole("dialog", { name: "Past conversations" });
    const kept = past.getByRole("listitem");
    await sees(kept, "11 messages");
    await past.getByRole("button", { name: /^Star / }).click();
    await past.getByRole("button", { name: /^Unstar / }).waitFor();
    await inspect("help-past-conversations");
    await past.getByRole("button", { name: "Read" }).click();
    await sees(past, "Add a branch: Stay well under Vitality");
    await past.getByRole("button", { name: "Back to the list" }).click();
    await past.getByRole("button", { name: "Continue" }).click();
    await past.waitFor({ state: "detached" });
    await sees(page.getByRole("article", { name: "You" }).first(), "Please test this maxim");

    // A failure is said first, without the console's tag, and the claim that it was done is
    // corrected.
    const failed = await say(page, "Add a leaf: Swim under Fitness");
    const failure = await failed.innerText();
    assert.match(
      failure,
      /^Could not add leaf — check branch ID\.\s+Actually, that didn't get saved/,
    );
    assert.doesNotMatch(failure, /I've added it/);
    assert.equal(await page.getByText("[ADD LEAF]").count(), 0);
    // Whether it was done is the answer's to say, never the words that the model chose.
    const forged = await say(page, "Add a forged leaf");
    assert.match(
      await forged.innerText(),
      /^The name that was given is not one line of visible characters\.\s+Sure\.$/,
    );
    const claimedLeaf = await say(page, "Claim a leaf");
    const notice = (tone) => claimedLeaf.locator(`.notice[data-tone="${tone}"]`);
    await notice("caution").filter({ hasText: 'Leaf added: "Swim"' }).waitFor();
    assert.equal(await notice("good").count(), 0);
    await inspect("help-forged-lines");
    const silent = await say(page, "Are you there?");
    await sees(silent, "No response from model.");
    assert.equal(await page.getByText("[CHAT]").count(), 0);

    // Deleting waits for the person's own button.
    const { session_id } = await api("POST", "/session/create", {});
    const { id } = await api("POST", "/nodes/create", {
      session_id,
      name: "Run daily",
      description: "Running along the river every morning before work",
    });
    await model("POST", "/rules", [
      {
        on: "Person: Delete my running",
        say: `As you wish.${action({ type: "delete_node", node_id: id })}`,
      },
    ]);
    const leaves = async () =>
      (await api("GET", `/nodes/list?session_id=${session_id}`)).projects.map((p) => p.name);
    const proposed = await say(page, "Delete my running Leaf, please");
    await sees(proposed.getByRole("status"), "Nothing has changed yet: press “Delete for good”");
    assert.deepEqual(await leaves(), ["Run daily"]);
    await inspect("help-proposed-deletion");
    await proposed.getByRole("button", { name: "Delete for good" }).click();
    await sees(proposed.getByRole("status"), 'Deleted "Run daily".');
    assert.deepEqual(await leaves(), []);
    await inspect("help-deletion-carried-out");

    // The console's lines are never shown, and the graph's ids are shown by their names.
    const { id: cycling } = await api("POST", "/nodes/create", {
      session_id,
      name: "Cycle to work on Tuesdays",
      description: "Cycling the nine kilometres to the office every Tuesday morning",
    });
    await model("POST", "/rules", [
      {
        on: "Person: What feeds",
        say: `[TIMER]: Frame prime completed in 0.40s\nCHAT -> OpenAI\nYour \`${cycling}\` feeds BOUGH_VITALITY.\n\n[CI FAILURE]: the test did not run.\nKeep it up.`,
      },
    ]);
    const named = await say(page, "What feeds my vitality?");
    await sees(named, "Your Cycle to work on Tuesdays feeds Vitality.");
    assert.doesNotMatch(await named.innerText(), /TIMER|CI FAILURE|OpenAI|BOUGH_|_\d{6}/);
    await inspect("help-names-not-ids");

    await page.getByRole("link", { name: "Settings" }).click();
    await page.getByLabel("Keep my conversations with Merovan").uncheck();
    await sees(page, "Nothing is kept any longer.");
    await inspect("help-recording-off");
    assert.deepEqual(await readdir(join(home, ".zeq-kg", "User_chat_archive")), []);

    await page.getByRole("link", { name: "My Graph" }).click();
    await sees(page, "Stay well");
  }));

test("a long conversation goes on, and a message too long to send says so", () =>
  withVelmora({ rules: GUIDE, refusals: [413] }, async ({ page, api, home, inspect }) => {
    await api("POST", "/user/apikey/save", { owner: "User", api_key: KEY });
    await api("POST", "/user/setup", { name: "Ada" });
    // 120 exchanges of long messages, more than one request may carry.
    const kept = Array.from({ length: 240 }, (_, index) => ({
      role: index % 2 ? "assistant" : "user",
      content: `Message ${index + 1}: ${"words ".repeat(4_000)}`,
    }));
    await writeFile(join(home, ".zeq-kg", "User_chat.json"), JSON.stringify(kept));
    await page.goto("/app");
    await page.getByRole("link", { name: "Merovan" }).click();
    await sees(page.getByRole("article", { name: "Merovan" }).last(), "Message 240:");

    const answered = await say(page, "Are we still talking?");
    await sees(answered, "A considered answer");

    const message = "x".repeat(600 << 10);
    await messageBox(page).fill(message);
    await messageBox(page).press("Enter");
    await sees(page.getByRole("alert"), "This message is too long for Merovan to read.");
    assert.equal((await messageBox(page).inputValue()).length, message.length);
    await messageBox(page).fill("Too long, then.");
    await inspect("help-message-too-long");
  }));
