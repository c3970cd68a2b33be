import assert from "node:assert/strict";
import { test } from "node:test";

import {
  HOSTILE,
  KEY,
  asksBeforeLeaving,
  inspect as inspectPage,
  isWholeAndScrolls,
  messageBox,
  press,
  say,
  sees,
  withVelmora,
} from "./harness.mjs";

const KEY_CHECK = "Reply with the single word: OK";
const OPENING = "Phase 1 has one job";
const RATE_MAXIM = "CONSTITUTIVE LAW:";
const MAXIM = "When a promise becomes inconvenient, I will quietly let it lapse";
const DILEMMA = "Should I break my promise to help a friend move house?";
const COUNSEL =
  "A promise is worth something only while it binds you on the inconvenient day. You could " +
  "**ask to be released** instead: that leaves the choice with your friend.";

const BRIEF_HEADING =
  "GRAPH SITUATION (current state of this person’s moral graph — background context for " +
  "this session):";
const BRIEF = "Recent verdicts show coherent direction.";

const rated = (...impacts) => ({
  impacts: impacts.map(([id, severity, reason]) => ({ id, severity, reason })),
});

const PROMISE = [
  { on: "", say: COUNSEL },
  {
    on: "PRINCIPLE BEING TESTED:",
    say:
      "STEP 1 — WHAT THIS PRINCIPLE DEPENDS ON: This principle depends on promising.\n\n" +
      "STEP 2 — WHAT THE FORMAL CONDITION PRODUCES: SELF-DEFEATING: if every promise lapsed " +
      "at will, no words could make one.\n\nSTEP 3 — WHAT THIS MEANS FOR YOUR SITUATION: " +
      "Your friend could not take you at your word.",
  },
  { on: OPENING, say: "What makes keeping it hard just now?" },
  { on: "Return ONLY this JSON object", say: { move: "PROPOSE", candidate_maxim: MAXIM } },
  {
    on: "The principle you are proposing:",
    say: `Then your maxim may be this: “${MAXIM}”. Is that right?`,
  },
  {
    on: RATE_MAXIM,
    say: rated(
      ["ROOT_JUSTICE", "DESTROY", "Nobody could rely on a promise that may lapse."],
      ["ROOT_REASON", "DESTROY", "As a law, the maxim defeats its own purpose."],
      ["ROOT_CONNECTION", "DEGRADE", "The friendship is used and not consulted."],
      ["ROOT_FREEDOM", "DESTROY", "Your friend plans on a word that you do not mean."],
    ),
  },
];

const stage = (page) =>
  page.getByRole("list", { name: "Phase of the dialogue" }).locator("[aria-current]").innerText();

/** Whether every line of a fixed-width block is whole, and can be reached by scrolling it. */
const describedAs = (control) =>
  control.evaluate((element) =>
    element
      .getAttribute("aria-describedby")
      .split(" ")
      .map((id) => document.getElementById(id).textContent)
      .join(" "),
  );

async function setUp({ api, page }) {
  await api("POST", "/user/apikey/save", { owner: "User", api_key: KEY });
  await api("POST", "/user/setup", { name: "Ada" });
  await page.goto("/");
  await messageBox(page).waitFor();
}

test("a newcomer gets from an empty home to a verdict", () =>
  withVelmora(
    {
      rules: [
        ...PROMISE,
        {
          on: KEY_CHECK,
          ending: "failure",
          say: "Incorrect API key provided.",
          then: [{ say: "OK" }],
        },
      ],
      refusals: [400, 500],
    },
    async ({ page, model, inspect }) => {
      const headers = (await page.goto("/app")).headers();
      assert.match(headers["content-security-policy"], /^default-src 'none'; script-src 'self';/);
      await page.getByLabel("Your name").fill("Ada");
      await page.getByLabel("Provider key").fill("sk-svcacct-not-a-project-key");
      await sees(page.getByRole("alert"), "Create a project key at OpenAI");
      const refused = page.waitForRequest("**/user/apikey/save");
      await press(page, "Begin");
      assert.deepEqual(Object.keys((await refused).postDataJSON()), ["owner", "api_key"]);
      await (await refused).response();
      await page.getByRole("button", { name: "Begin", exact: true, disabled: false }).waitFor();
      assert.equal(await page.getByRole("alert").count(), 1, "the refusal is told once");
      await inspect("first-launch-refused-key");
      await page.getByLabel("Provider key").fill(KEY);
      await sees(page, "Your messages go to OpenAI");
      await page.getByLabel("Model", { exact: true }).selectOption("gpt-5.6-terra");
      await inspect("first-launch");
      await press(page, "Begin");
      await sees(page.getByRole("alert"), "the key was not saved");
      assert.equal(await page.getByRole("alert").count(), 1, "the failure is told once");
      // In words, with the provider's reason, and none of its wire.
      const told = await page.getByRole("alert").innerText();
      assert.match(told, /OpenAI said: “Incorrect API key provided\.”/);
      assert.doesNotMatch(told, /[{}]|error|400/);
      await inspect("first-launch-key-failed");
      await page.getByLabel("Provider key").fill(`${KEY}-mistyped`);
      assert.equal(await page.getByRole("alert").count(), 0, "and forgotten as the key changes");
      await page.getByLabel("Provider key").fill(KEY);
      await press(page, "Begin");
      await press(page, "Run calibration");
      await sees(page, "does not rate quite as expected");
      await inspect("calibration");

      await page.getByRole("link", { name: "Continue to Velmora" }).click();
      await messageBox(page).waitFor();
      await inspect("test-empty");
      const sent = [];
      page.on("request", (request) => {
        if (request.url().endsWith("/dialogue/turn")) sent.push(request.postDataJSON().input);
      });
      await say(page, DILEMMA, "I would rather have the weekend to myself.", "yes");
      // The maxim waits, whole, for the person to start its test.
      const awaited = page.getByRole("region", { name: "The maxim to be tested" });
      await sees(awaited.locator("blockquote"), MAXIM);
      // The words beside the button say what it does, and that nothing has run yet.
      await sees(awaited, "Nothing has been tested yet. Pressing “Test this maxim” tests it");
      assert.equal(await page.getByText("Testing it now", { exact: false }).count(), 0);
      await inspect("test-this-maxim");
      assert.deepEqual(sent, [DILEMMA, "I would rather have the weekend to myself.", "yes"]);
      await press(page, "Test this maxim");
      await awaited.waitFor({ state: "detached" });
      const verdict = page.getByRole("region", { name: "Verdict" });
      await sees(verdict, "Contradiction in Conception");
      await sees(verdict, "Justice Destroyed");
      await sees(verdict, "Beauty Neutral");
      assert.equal(await page.getByText("%%FOOTNOTE%%").count(), 0);
      await page.locator("strong", { hasText: "ask to be released" }).last().waitFor();
      const finding = page.getByRole("list").filter({ hasText: "depends on promising" });
      assert.equal(await finding.getByRole("listitem").count(), 3, "the steps, as a list");
      assert.equal(await page.getByText("STEP 2").count(), 0);
      assert.equal(await stage(page), "Test", "a verdict ends the test");
      await inspect("verdict");

      await say(page, "/registry");
      const registry = page.locator("pre").last();
      await sees(registry, "MAXIM");
      await page.setViewportSize({ width: 390, height: 844 });
      assert.ok(await isWholeAndScrolls(registry), "the report keeps its lines and scrolls");

      // Opened again in the same browser: the same session and conversation, and no new brief.
      const again = await page.context().newPage();
      await again.goto("/app");
      await sees(again.getByRole("region", { name: "Verdict" }), "Contradiction in Conception");
      assert.equal(await again.getByText("A new session has begun.").count(), 0);
      assert.equal(await again.getByText("Where your graph stands").count(), 0);
      await again.close();

      // A browser without the session is given the brief, without the line meant for the model.
      const browser = page.context().browser();
      const elsewhere = await (await browser.newContext({ reducedMotion: "reduce" })).newPage();
      await elsewhere.route("**/session/create", async (route) => {
        const opening = await (await route.fetch()).json();
        await route.fulfill({ json: { ...opening, brief: `${BRIEF_HEADING}\n${BRIEF}` } });
      });
      await elsewhere.goto(page.url());
      await sees(elsewhere.getByRole("region", { name: "Where your graph stands" }), BRIEF);
      assert.equal(await elsewhere.getByText("GRAPH SITUATION").count(), 0);
      await inspectPage(elsewhere, "brief");
      await elsewhere.context().close();

      await page.reload();
      await page.getByText("Check how your maxim was read").click();
      await sees(page.locator("blockquote"), MAXIM);
      assert.equal(
        await page.getByRole("textbox", { name: "The maxim that was tested" }).count(),
        0,
      );
      await page.route("**/verify/reasoning", (route) => route.fulfill({ status: 500 }), {
        times: 1,
      });
      await press(page, "Show how it was read");
      const refusal = page.getByRole("alert").filter({ hasText: "Try again." });
      await refusal.waitFor();
      assert.ok(
        await refusal.evaluate((alert) => {
          const [shown, rated] = [...document.querySelectorAll("button")].filter((button) =>
            ["Show how it was read", "Rate it again"].includes(button.textContent),
          );
          const follows = (a, b) => a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING;
          return follows(shown, alert) && follows(alert, rated);
        }),
        "the error stands by the button that caused it",
      );
      await inspect("path-b-error");
      await press(page, "Revise the wording");
      assert.equal(await page.getByLabel("The maxim that was tested").inputValue(), MAXIM);
      await model("POST", "/rules", [{ on: RATE_MAXIM, say: rated(["ROOT_REASON", "NEUTRAL"]) }]);
      await page.getByLabel("What did the reading miss?").fill("She has released me.");
      await press(page, "Rate it again");
      const second = page.getByRole("region", { name: "With your clarification" });
      await sees(second, "Permissible");
      await second.scrollIntoViewIfNeeded();
      await inspect("path-b");

      await page.getByText("Keep an insight").click();
      await page.getByLabel("Ledger entry").fill("Ask to be released.");
      await press(page, "Save to ledger");
      await sees(page, "Saved to your ledger.");
      await page.getByRole("link", { name: "Settings" }).click();
      await sees(page.getByRole("region", { name: "Ledger" }), "Ask to be released.");
      await sees(page, "OpenAI’s gpt-5.6-terra");
      await press(page, "Run calibration");
      await sees(page, "or enter the key again above with another model.");
      assert.equal(await page.getByText("choose another model in Settings").count(), 0);
      await inspect("settings");

      await page.getByRole("link", { name: "My Graph" }).click();
      const care = page.getByRole("button", { name: /^Care/ });
      assert.match(await care.getAttribute("title"), /^Concern turned into disciplined/);
      assert.match(await describedAs(care), /^Concern turned into disciplined/);
      await care.click();
      await sees(page, "a full phrase of at least six words");
      await inspect("my-graph-new-leaf");
    },
  ));

test("a hostile reply, an expired session and a failure do no harm", () =>
  withVelmora({ rules: PROMISE, refusals: [404, 500] }, async (world) => {
    const { page, api, model, inspect } = world;
    await setUp(world);
    await model("POST", "/rules", [{ on: OPENING, say: `**${HOSTILE}** ${HOSTILE}` }]);
    const sent = page.waitForRequest("**/dialogue/turn");
    await say(page, DILEMMA);
    await sees(page, HOSTILE);
    assert.equal(await page.locator("main img").count(), 0);

    await api("DELETE", `/session/${(await sent).postDataJSON().session_id}`);
    await page.route("**/dialogue/turn", (route) => route.fulfill({ status: 500 }), { times: 1 });
    await messageBox(page).fill(DILEMMA);
    await press(page, "Send");
    await sees(page.getByRole("alert"), "Try again.");
    assert.equal(await messageBox(page).inputValue(), DILEMMA);
    await press(page, "Send");
    await sees(page, "A new session has begun.");

    // A rating that failed assessed nothing: it is said once, and the same maxim waits for its
    // button.
    await model("POST", "/rules", [{ on: RATE_MAXIM, ending: "failure" }]);
    await say(page, "I would rather rest.", "yes");
    await press(page, "Test this maxim");
    const failed = page.getByRole("article", { name: "Velmora" }).last();
    await sees(failed, "So nothing has been assessed");
    await sees(failed, "Then press “Test this maxim”.");
    assert.equal(await page.getByRole("alert").count(), 1, "the failure is told once");
    assert.equal(await failed.getByRole("region", { name: "Verdict" }).count(), 0);
    for (const unassessed of ["THIS PRINCIPLE DEPENDS ON", "This determination addresses"]) {
      assert.equal(await failed.getByText(unassessed).count(), 0, unassessed);
    }
    await inspect("rating-failed");
    await model("POST", "/rules", [PROMISE.at(-1)]);
    await press(page, "Test this maxim");
    await page.getByRole("region", { name: "Verdict" }).last().waitFor();

    await press(page, "Start afresh");
    const asked = page.getByRole("dialog", { name: "Start the dialogue afresh?" });
    await asked.getByRole("button", { name: "Keep the dialogue" }).click();
    await asked.waitFor({ state: "detached" });
    assert.ok((await page.getByRole("article").count()) > 0, "nothing is cleared unasked");
    await press(page, "Start afresh");
    await asked.getByRole("button", { name: "Start afresh" }).click();
    await page.getByRole("article").first().waitFor({ state: "detached" });
    await press(page, "Commands");
    await inspect("commands");
    await page.getByRole("button", { name: "/report" }).click();
    await press(page, "Send");
    await sees(page.locator("pre"), "MORAL JUSTIFICATION REPORT");
    await inspect("report");
  }));

/**
 * Ways in which a test assesses nothing, and how the page says it: once, as what happened, with
 * the button that tests the same maxim again. Only a model that did not answer is a matter of the
 * key, its credit or the connection.
 */
const ASSESSED_NOTHING = [
  {
    failure: "no answer to the rating",
    rule: { on: RATE_MAXIM, ending: "failure" },
    said: "The language model did not answer.",
    answered: false,
  },
  {
    failure: "prose in place of ratings",
    rule: { on: RATE_MAXIM, say: "I think this maxim is unkind to your friend, and you know it." },
    said: "its reply could not be read",
    answered: true,
  },
  {
    failure: "a finding that takes no step",
    rule: {
      on: "PRINCIPLE BEING TESTED:",
      say: "Promises matter to a great many people, and keeping them is admired nearly everywhere.",
    },
    said: "its reply could not be read",
    answered: true,
  },
];

/** What the page says now: the notices of the latest answer, and any beside the box. */
const noticesNow = (page) =>
  page.evaluate(() => {
    const earlier = [...document.querySelectorAll("article[aria-label=Velmora]")].slice(0, -1);
    return [...document.querySelectorAll("[role=alert]")]
      .filter((notice) => !earlier.some((answer) => answer.contains(notice)))
      .map((notice) => notice.innerText);
  });

test("a test that assessed nothing says why in one notice, beside the button that tests again", () =>
  withVelmora({ rules: PROMISE }, async (world) => {
    const { page, model, inspect } = world;
    await setUp(world);
    await say(page, DILEMMA, "I would rather have the weekend to myself.", "yes");
    for (const [row, { failure, rule, said, answered }] of ASSESSED_NOTHING.entries()) {
      await model("POST", "/rules", [rule]);
      await press(page, "Test this maxim");
      await sees(page.getByRole("article", { name: "Velmora" }).last(), said);
      const notices = await noticesNow(page);
      assert.equal(notices.length, 1, `${failure}: told once, not ${notices.join("\n")}`);
      const [told] = notices;
      assert.match(told, new RegExp(said), failure);
      assert.match(told, /Then press “Test this maxim”\./, failure);
      assert.equal(/did not answer/.test(told), !answered, `${failure}: ${told}`);
      assert.equal(/provider key/.test(told), !answered, `${failure}: ${told}`);
      assert.equal(await page.getByRole("region", { name: "Verdict" }).count(), 0, failure);
      await page.getByRole("button", { name: "Test this maxim" }).scrollIntoViewIfNeeded();
      await inspect(`assessed-nothing-${row}`);
      await model("POST", "/rules", PROMISE.slice(1, 2).concat(PROMISE.at(-1)));
    }
    await press(page, "Test this maxim");
    await sees(page.getByRole("region", { name: "Verdict" }), "Contradiction in Conception");
    assert.deepEqual(await noticesNow(page), [], "what failed before is not said again");
  }));

test("a failed model call is named beside the reply, and only an expiry renews a session", () =>
  withVelmora({ rules: PROMISE, refusals: [404, 500] }, async (world) => {
    const { page, model, inspect } = world;
    await setUp(world);
    const refusal = "Incorrect API key provided: sk-proj-a-key-for-tests";
    await model("POST", "/rules", [{ on: OPENING, ending: "failure", say: refusal }]);
    await say(page, DILEMMA);
    const notice = page
      .getByRole("alert")
      .filter({ hasText: "The language model did not answer." });
    await sees(notice, "Incorrect API key provided");
    assert.equal(await page.getByText(KEY).count(), 0, "the key is masked");
    await inspect("model-failure");

    await model("POST", "/rules", [{ on: OPENING, say: "What makes keeping it hard just now?" }]);
    await say(page, "I would rather have the weekend to myself.");
    await notice.waitFor({ state: "detached" });

    // Whatever the status: the answer's own text stays, and the notice stands beside it.
    await page.route(
      "**/dialogue/turn",
      (route) =>
        route.fulfill({ status: 500, headers: { "X-Model-Failure": "Gemini%20timed%20out" } }),
      { times: 1 },
    );
    await messageBox(page).fill("yes");
    await press(page, "Send");
    await sees(page.getByRole("alert"), "Try again.");
    await sees(notice, "Gemini timed out");

    const unknown = { status: 404, json: { detail: "Session not found." } };
    await page.route("**/dialogue/turn", (route) => route.fulfill(unknown), { times: 1 });
    await press(page, "Send");
    await sees(page.getByRole("alert"), "Session not found.");
    assert.equal(await page.getByText("A new session has begun.").count(), 0);
  }));

test("a new key pays at once, and deleting the graph spares the key and the context", () =>
  withVelmora({ rules: PROMISE }, async (world) => {
    const { page, model, inspect } = world;
    await setUp(world);
    await page.getByRole("link", { name: "Settings" }).click();
    await page.getByLabel("Provider key").fill(`${KEY}-2`);
    await press(page, "Save key");
    await sees(page, "Key saved.");
    await page.getByRole("link", { name: "Test" }).click();
    await say(page, DILEMMA);
    assert.equal((await model("GET", "/calls")).at(-1).api_key, `${KEY}-2`);

    await page.getByRole("link", { name: "Settings" }).click();
    await page.getByLabel("About you").fill("I keep bees.");
    await press(page, "Save context");
    await sees(page, "Context saved.");
    const [backup] = await Promise.all([
      page.waitForEvent("download"),
      press(page, "Download a backup"),
    ]);
    assert.match(backup.suggestedFilename(), /^User_backup_\d+_\d+\.db$/);
    await sees(page, `Your browser saved the backup as “${backup.suggestedFilename()}”`);
    await sees(page, "stop the service, copy the file into");
    await inspect("settings-backup");

    await press(page, "Delete my graph…");
    const asked = page.getByRole("dialog", { name: "Delete your graph?" });
    assert.deepEqual(await asked.getByRole("button").allInnerTexts(), [
      "Keep it",
      "Delete for good",
    ]);
    await press(page, "Delete for good");
    await sees(page, "Leave it empty to keep your OpenAI key.");
    await page.getByLabel("Your name").fill("Ada");
    await press(page, "Begin");
    await sees(page, "Continue to Velmora");
    await page.goto("/app#settings");
    assert.equal(await page.getByLabel("About you").inputValue(), "I keep bees.");
  }));

const NIGHT_SHIFTS = [
  { on: "", say: "What is being proposed, and who objects to it?" },
  { on: "IIS AUDIT REQUIREMENTS", say: "GRAPH COMPLETE" },
  {
    on: "identify and test rules of right",
    say: {
      move: "ASK",
      slot_fills: { role: "manager", action: "require night shifts", conditions: "orders pile up" },
      generalized_principle: "Work may be required in a rush",
      iis_critical_gaps: ["[proposer-answerable] Who can stand in?"],
    },
  },
  { on: "PROPOSED ACTION:", say: rated(["BOUGH_CARE", "DESTROY", "No evenings at home."]) },
];

test("on one person's machine, the key of the first page pays for what they contribute", () =>
  withVelmora({ rules: NIGHT_SHIFTS }, async ({ page, api, inspect }) => {
    await api("POST", "/user/apikey/save", { owner: "User", api_key: KEY });
    await api("POST", "/user/setup", { name: "Ada" });
    await page.goto("/moral");
    await page.getByRole("link", { name: "Back to your own graph" }).waitFor();
    await page.getByLabel("Contributor tag").fill("ada");
    await press(page, "Enter");
    await sees(page, "Speaking as ada");
    assert.equal(await page.getByRole("alert").count(), 0);
    await page.getByRole("link", { name: "My Own Graph" }).click();
    await page.getByRole("heading", { name: "What are you weighing?" }).waitFor();
    await inspect("organisation-device-key");
  }));

test("a confirmed rule is shown whole and tested at a press, and its author edits their own Leaves", () =>
  withVelmora({ rules: NIGHT_SHIFTS }, async ({ page, api, inspect }) => {
    for (const [contributor_tag, name, bough] of [
      ["ann", "Fill orders", "BOUGH_MASTERY"],
      ["bob", "Raise a child", "BOUGH_CARE"],
    ]) {
      const identity = { velmora_mode: "organization", contributor_tag };
      const { session_id } = await api("POST", "/session/create", identity);
      await api("POST", "/nodes/create", {
        session_id,
        name,
        description: "I spend several hours on this every week.",
        contributor: contributor_tag,
        basal_connections: [bough],
      });
    }

    await page.goto("/moral");
    await page.getByLabel("Contributor tag").fill("ann");
    await press(page, "Enter");
    await sees(page.getByRole("alert"), "No key is saved for “ann”.");
    await inspect("organisation-entrance");
    await page.getByLabel("Provider key").fill(KEY);
    await press(page, "Enter");
    await sees(page, "who objects to it?");
    await say(page, "Our co-op needs night shifts, and Bob objects.");
    // What is still in the box belongs to the case: it is asked about before the page is left,
    // and said before the briefing ends.
    await messageBox(page).fill("Carl has asked for nights.");
    assert.equal(await asksBeforeLeaving(page), true);
    await press(page, "Finish the briefing");
    await sees(page, "Briefing captured");
    await sees(page.getByRole("article", { name: "You" }), "Carl has asked for nights.");
    assert.equal(await messageBox(page).inputValue(), "");
    await say(page, "We want night shifts.", "As the manager.", "Carl can.", "run it");
    const awaited = page.getByRole("region", { name: "The rule to be tested" });
    await sees(awaited.locator("blockquote"), "require night shifts");
    await sees(awaited, "Nothing has been tested yet. Pressing “Test this rule” tests it");
    assert.equal(await page.getByText("Type ‘yes’ to proceed", { exact: false }).count(), 0);
    await inspect("test-this-rule");
    await press(page, "Test this rule");

    const verdict = page.getByRole("region", { name: "Verdict" });
    await sees(verdict, "Structural Exclusion");
    await sees(verdict, "Care Destroyed");
    assert.equal(await verdict.getByRole("img").count(), 0, "no thresholds on this track");
    assert.equal(await page.getByText("Check how your maxim was read").count(), 0);
    await inspect("organisation-verdict");

    await page.getByRole("link", { name: "My Commitments" }).click();
    await press(page, "Fill orders");
    assert.equal(await page.getByText("Raise a child").count(), 0, "a colleague's Leaf");
    await press(page, "Mark complete");
    await sees(page.getByRole("region", { name: "Retired" }), "Fill orders");
  }));
