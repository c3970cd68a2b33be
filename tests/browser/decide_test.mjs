// The coherence audit and Decide, from an empty home to a choice in the decide log.
import assert from "node:assert/strict";
import { readFile, readdir } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";

import { HOSTILE, KEY, isWholeAndScrolls, withVelmora } from "./harness.mjs";

const FINDINGS = [
  {
    id: "audit_001",
    type: "redundancy",
    severity: "high",
    title: "Two Branches say the same",
    explanation: "Being near Mum and Family time describe one commitment.",
    nodes_involved: ["B_MUM", "B_FAMILY"],
    proposal: "Keep Being near Mum.",
    fix_actions: [],
  },
  {
    id: "audit_002",
    type: "placement",
    severity: "medium",
    title: "Family time overlaps",
    explanation: HOSTILE,
    nodes_involved: ["B_FAMILY"],
    proposal: "Fold it into Being near Mum.",
    fix_actions: [],
  },
  {
    id: "audit_003",
    type: "gap",
    severity: "low",
    title: "Nothing under Mastery",
    explanation: "No Branch grows from Mastery.",
    nodes_involved: ["BOUGH_MASTERY"],
    proposal: "Add a Branch for your craft.",
    fix_actions: [
      {
        op: "create_branch",
        name: "Getting good at my job",
        desc: "Growing the craft that my work asks of me",
        bough_id: "BOUGH_MASTERY",
      },
    ],
  },
  {
    id: "audit_004",
    type: "hinders",
    severity: "low",
    title: "A hindrance is missing",
    explanation: "Two Leaves compete for Sundays.",
    nodes_involved: ["L_SUNDAY"],
    proposal: "Say that one hinders the other.",
    fix_actions: [],
  },
];

const WORLD = {
  settings: "OPERATOR_MODE = true",
  rules: [
    { on: "GRAPH COHERENCE AUDIT", say: FINDINGS },
    {
      on: "AUDIT CHAT — CALL A",
      say: {
        voice_scaffold: "Shall I add the Branch?",
        ready_to_act: true,
        fix_actions: [
          {
            op: "create_branch",
            name: "Practice",
            desc: "Practising the cello every week",
            bough_id: "BOUGH_MASTERY",
          },
        ],
        findings_to_resolve: ["audit_004"],
      },
    },
    { on: "AUDIT CHAT — CALL B", say: "Shall I add a Branch for Practice under Mastery?" },
    { on: "The 8 life domains are", say: { boughs: ["BOUGH_CARE", "BOUGH_MASTERY"] } },
    {
      on: "have no declared commitments",
      say: { BOUGH_MASTERY: "The new job asks for a craft that your graph does not show." },
    },
    { on: "practically executable", say: { flag: "clean" } },
    { on: "OPTION: Move", say: { flag: "flagged", issue: HOSTILE } },
    {
      on: "AGENTIC OPTION ASSESSMENT",
      say: {
        options: [
          { name: "Stay", impacts: [{ id: "BOUGH_CARE", severity: "STRENGTHEN" }] },
          {
            name: "Move",
            impacts: [
              { id: "BOUGH_CARE", severity: "DESTROY" },
              { id: "BOUGH_MASTERY", severity: "STRENGTHEN" },
            ],
          },
        ],
      },
    },
    {
      on: "Logical Self-Defense",
      say: {
        options: [
          {
            name: "Stay",
            stated_premises: ["Mum needs me"],
            implicit_premises: ["Nobody else can help her"],
            flags: [],
          },
        ],
        cross_tensions: ["Care against career"],
      },
    },
    { on: "SYNTHESIS OPENING (CALL A)", say: { opening_insight: "Your graph leans to care." } },
    {
      on: "SYNTHESIS OPENING (CALL B)",
      say: "Your graph leans to care. What would moving cost your mother?",
    },
    {
      on: "PRACTICAL WISDOM — CALL A",
      say: { search_query: "rents in Leeds" },
      then: [{ say: { socratic_move: "PROBE", response_seed: "Ask about Sundays." } }],
    },
    { on: "PRACTICAL WISDOM COUNSELOR — CALL B", say: "What would your Sundays look like?" },
    { on: "TENSION ANALYSIS", say: "You named care against craft; the graph shows both." },
    { on: "DECIDE NARRATIVE", say: "Staying keeps your mother close; moving grows your craft." },
  ],
};

async function setUp({ api, page }) {
  await api("POST", "/user/apikey/save", { owner: "User", api_key: KEY });
  await api("POST", "/user/setup", { name: "Ada" });
  const { session_id } = await api("POST", "/session/create", {});
  const post = (path, body) => api("POST", path, { session_id, ...body });
  const { id } = await post("/branches/create", {
    name: "Being near Mum",
    description: "Living close enough to help.",
    basal_connections: ["BOUGH_CARE"],
  });
  await post("/nodes/create", {
    name: "Sunday lunch",
    description: "Cooking lunch for my mother every Sunday",
    basal_connections: ["BOUGH_CARE"],
    branch_connections: [id],
  });
}

async function decideLog(home) {
  const folder = join(home, ".zeq-kg");
  const [name] = (await readdir(folder)).filter((file) => file.endsWith("_decide_log.jsonl"));
  assert.ok(name, "no decide log");
  return (await readFile(join(folder, name), "utf8")).trim().split("\n").map(JSON.parse);
}

test("a person audits their graph, weighs two options and records the choice", () =>
  withVelmora({ ...WORLD, refusals: [404] }, async ({ page, api, home, inspect }) => {
    const button = (name, within = page) => within.getByRole("button", { name, exact: true });
    const card = (name) => page.getByRole("region", { name, exact: true });
    const field = (name) => page.getByRole("textbox", { name, exact: true });
    await setUp({ api, page });

    await page.goto("/audit");
    await button("Run the audit").click();
    await card("Two Branches say the same").waitFor();
    await page.getByText(HOSTILE).waitFor();
    await inspect("audit-findings");
    await button("Dismiss", card("Family time overlaps")).click();
    await card("Family time overlaps").getByText("dismissed", { exact: true }).waitFor();
    await button("Repair and resolve", card("Nothing under Mastery")).click();
    await card("Nothing under Mastery").getByText("resolved", { exact: true }).waitFor();
    const tree = await api("GET", "/nodes/list?session_id=" + (await sessionOf(page)));
    assert.ok(tree.branches.some(({ name }) => name === "Getting good at my job"));

    await field("Your message (Audit chat)").fill("Add a Branch for practice.");
    await button("Send").click();
    await page.getByText("Shall I add a Branch for Practice under Mastery?").waitFor();
    await inspect("audit-chat");
    await button("Make these changes").click();
    await card("A hindrance is missing").getByText("resolved", { exact: true }).waitFor();

    await page.getByRole("link", { name: "Go on to Decide" }).click();
    await page.getByText("The audit left 1 finding open.", { exact: false }).waitFor();
    await inspect("decide-gate");
    await button("Decide anyway").click();

    await field("The situation").fill("My lease ends in June and a job is offered in Leeds.");
    await field("Name of option 1").fill(" Stay ");
    await field("Name of option 2").fill("Move");
    await field("What option 2 means").fill("Take the job in Leeds");
    await button("Add an option").click();
    await field("Name of option 3").fill("Wait a year");
    await button("Remove option 3").click();
    assert.equal(await field("Name of option 3").count(), 0);
    assert.equal(await button("Remove option 2").count(), 0, "a decision keeps two options");
    await button("Check my graph").click();
    await page.getByText("The new job asks for a craft that your graph does not show.").waitFor();
    const readiness = card("Is your graph ready?");
    assert.equal(await readiness.getByText(/^(ready|gaps|vacuum)$/).count(), 0, "said in words");
    assert.equal(await readiness.getByRole("listitem").count(), 1, "each domain once");
    await inspect("decide-readiness");

    await button("Assess the options").click();
    await card("Stay").getByText("Fits your ends").waitFor();
    await card("Move").getByText("Strains your ends").waitFor();
    // Staying strengthens Care and moving destroys it, for the Leaf and the Branch under Care.
    const ends = async (option, title) =>
      (
        await card(option)
          .locator("p", { hasText: `${title}:` })
          .allInnerTexts()
      ).join("");
    for (const [option, title, other] of [
      ["Stay", "Strengthens", "Puts under strain"],
      ["Move", "Puts under strain", "Strengthens"],
    ]) {
      assert.match(await ends(option, title), /Sunday lunch/);
      assert.match(await ends(option, title), /Being near Mum/);
      assert.doesNotMatch(await ends(option, other), /Sunday lunch|Being near Mum/);
    }
    await inspect("decide-results");

    await field("Your arguments").fill("Mum needs me; the job pays better.");
    await button("Structure my arguments").click();
    await page.getByText("Nobody else can help her", { exact: false }).waitFor();
    await field("Correct the structure").fill("My sister helps too.");
    await button("Correct it").click();
    const structure = page.locator("pre").filter({ hasText: "ARGUMENT STRUCTURE" });
    await page.setViewportSize({ width: 390, height: 844 });
    assert.ok(await isWholeAndScrolls(structure), "the structure keeps its lines and scrolls");
    await page.setViewportSize({ width: 1200, height: 900 });

    await button("Open the conversation").click();
    await page.getByText("What would moving cost your mother?", { exact: false }).waitFor();
    const message = field("Your message (Counsel)");
    await message.fill("What do rents cost there?");
    await button("Send").click();
    await page.getByText("I wanted to look up “rents in Leeds” first", { exact: false }).waitFor();
    await message.fill("I would miss Sundays.");
    await button("Send").click();
    await page.getByText("What would your Sundays look like?").waitFor();

    await field("The tension as you see it").fill("Care against craft");
    await field("Look these up first").fill("rents in Leeds\n\n");
    await button("Analyse").click();
    await page.getByText("the graph shows both.", { exact: false }).waitFor();
    await button("Tell me the trade-off").click();
    await page.getByText("Staying keeps your mother close", { exact: false }).waitFor();
    await inspect("decide-conversation");

    // The session keeps the comparison, so a page opened again shows it.
    await page.reload();
    await card("Move").getByText("Strains your ends").waitFor();
    assert.equal(await field("Name of option 1").inputValue(), "Stay");

    await button("Choose Stay").click();
    await page.getByText("You chose Stay. It is written in your decide log.").waitFor();
    await inspect("decide-chosen");
    const [entry, ...more] = await decideLog(home);
    assert.deepEqual(more, []);
    assert.equal(entry.chosen, "Stay");
    assert.equal(entry.situation, "My lease ends in June and a job is offered in Leeds.");
    assert.deepEqual(
      entry.options.map(({ name }) => name),
      ["Stay", "Move"],
    );

    await button("New decision").click();
    // The form is cleared once the service has let the comparison go.
    await button("New decision").waitFor({ state: "detached" });
    assert.equal(await field("Name of option 1").inputValue(), "");
    assert.notEqual(await page.title(), "owned");

    // The service restarted: what only its session held is gone, and the pages say so.
    await field("Name of option 1").fill("Stay");
    await field("Name of option 2").fill("Move");
    await button("Assess the options").click();
    await card("Move").getByText("Strains your ends").waitFor();
    await api("DELETE", `/session/${await sessionOf(page)}`);
    await page.reload();
    await button("Decide anyway").click();
    await page
      .getByText("no longer has the options that you compared before", { exact: false })
      .waitFor();
    await inspect("decide-after-restart");
    await page.goto("/audit");
    await page
      .getByText("no longer has the findings that were still open", { exact: false })
      .waitFor();
  }));

test("an assessment that the model cut short says why, once", () =>
  withVelmora({ ...WORLD, refusals: [404, 500] }, async ({ page, api, model, inspect }) => {
    await setUp({ api, page });
    await model("POST", "/rules", [
      { on: "AGENTIC OPTION ASSESSMENT", ending: "cut_off", say: "{" },
    ]);
    await page.goto("/app");
    await page.getByRole("link", { name: "Decide", exact: true }).click();
    await page.getByRole("button", { name: "Decide anyway", exact: true }).click();
    const field = (name) => page.getByRole("textbox", { name, exact: true });
    await field("The situation").fill("My lease ends in June and a job is offered in Leeds.");
    await field("Name of option 1").fill("Stay");
    await field("Name of option 2").fill("Move");
    await page.getByRole("button", { name: "Assess the options", exact: true }).click();
    const why = page.getByText(/was cut off at its limit/);
    await why.first().waitFor();
    assert.equal(await why.count(), 1, "the reason is shown once");
    await inspect("decide-cut-off");
  }));

/** Where a failed model leaves nothing to send, its notice names the button that tries again. */
const TRIED_AGAIN_BY = [
  {
    button: "Assess the options",
    rule: { on: "AGENTIC OPTION ASSESSMENT", say: { options: [{ name: "Stay", impacts: [] }] } },
  },
  { button: "Tell me the trade-off", rule: { on: "DECIDE NARRATIVE", ending: "failure" } },
  { button: "Analyse", rule: { on: "TENSION ANALYSIS", ending: "failure" } },
];

test("a failed model names the button that tries again, where nothing is to be sent", () =>
  withVelmora({ ...WORLD, refusals: [500] }, async ({ page, api, model, inspect }) => {
    await setUp({ api, page });
    await page.goto("/app#decide");
    await page.getByRole("button", { name: "Decide anyway", exact: true }).click();
    const field = (name) => page.getByRole("textbox", { name, exact: true });
    await field("The situation").fill("My lease ends in June and a job is offered in Leeds.");
    await field("Name of option 1").fill("Stay");
    await field("Name of option 2").fill("Move");
    await field("The tension as you see it").waitFor({ state: "detached" });
    for (const { button, rule } of TRIED_AGAIN_BY) {
      if (button === "Analyse") await field("The tension as you see it").fill("Care or craft");
      await model("POST", "/rules", [rule]);
      await page.getByRole("button", { name: button, exact: true }).click();
      await page
        .getByRole("alert")
        .filter({ hasText: `Then press “${button}”.` })
        .waitFor();
      assert.equal(await page.getByText("Then send again.").count(), 0, button);
      if (button === "Assess the options") {
        await inspect("decide-unrated");
        await model(
          "POST",
          "/rules",
          WORLD.rules.filter(({ on }) => on === rule.on),
        );
        await page.getByRole("button", { name: button, exact: true }).click();
        await page.getByRole("region", { name: "Move", exact: true }).waitFor();
      }
    }
  }));

const THREE_OPTIONS = {
  on: "AGENTIC OPTION ASSESSMENT",
  say: {
    options: [
      { name: "Stay", impacts: [{ id: "BOUGH_CARE", severity: "STRENGTHEN" }] },
      { name: "Move", impacts: [{ id: "BOUGH_CARE", severity: "DEGRADE" }] },
      { name: "Take a sabbatical", impacts: [{ id: "BOUGH_VITALITY", severity: "STRENGTHEN" }] },
    ],
  },
};

test("a removed option is gone, and a lost comparison is said at once, in Decide and Audit", () =>
  withVelmora({ ...WORLD, refusals: [400, 404] }, async ({ page, api, model, inspect }) => {
    const button = (name, within = page) => within.getByRole("button", { name, exact: true });
    const card = (name) => page.getByRole("region", { name, exact: true });
    const field = (name) => page.getByRole("textbox", { name, exact: true });
    const newSession = () => page.getByText("A new session has begun.", { exact: false });
    const noRouteShown = async () =>
      assert.equal(await page.getByText("/individual/", { exact: false }).count(), 0);
    await setUp({ api, page });
    await model("POST", "/rules", [THREE_OPTIONS]);
    await page.goto("/app#decide");
    await button("Decide anyway").click();
    await field("Name of option 1").fill("Stay");
    await field("Name of option 2").fill("Move");
    await button("Add an option").click();
    await field("Name of option 3").fill("Take a sabbatical");
    await button("Check my graph").click();
    // One domain of two bears no Leaf, said in plain grammar.
    await card("Is your graph ready?")
      .getByText("1 of them holds no Leaf", { exact: false })
      .waitFor();
    await button("Assess the options").click();
    await card("Take a sabbatical").waitFor();
    // The same words as the verdict card of Test.
    await card("Move").getByText("Degraded", { exact: true }).waitFor();
    assert.equal(await card("Move").getByText("degrade", { exact: true }).count(), 0);
    // Below the limits, a harm that the card lists is not denied by the verdict beside it.
    await card("Move").getByText("Little harm to your ends as a whole").waitFor();
    assert.equal(await card("Move").getByText("Fits your ends").count(), 0);
    await card("Stay").getByText("Fits your ends").waitFor();
    await card("Move").scrollIntoViewIfNeeded();
    await inspect("decide-harm-below-limits");

    await button("Remove option 3").click();
    await card("Take a sabbatical").waitFor({ state: "detached" });
    assert.equal(await button("Choose Take a sabbatical").count(), 0);
    await page
      .getByText("Taking Take a sabbatical out", { exact: false })
      .waitFor({ state: "detached" });
    const held = await api("GET", `/individual/decide/cache/${await sessionOf(page)}`);
    assert.deepEqual(
      held.options.map(({ name }) => name),
      ["Stay", "Move"],
    );
    await button("Tell me the trade-off").click();
    await page.getByText("Staying keeps your mother close", { exact: false }).waitFor();
    const narrated = (await model("GET", "/calls")).filter(({ prompt }) =>
      prompt.includes("DECIDE NARRATIVE"),
    );
    assert.equal(narrated.length, 1);
    assert.doesNotMatch(narrated[0].prompt, /sabbatical/);
    await inspect("decide-option-removed");

    // The service restarted, and the page was not reloaded: each action that needs the
    // comparison says so at once, in words.
    for (const action of ["Tell it again", "Choose Stay"]) {
      await api("DELETE", `/session/${await sessionOf(page)}`);
      await button(action).click();
      await newSession().waitFor();
      await card("Stay").waitFor({ state: "detached" });
      await noRouteShown();
      if (action === "Tell it again") await inspect("decide-lost-without-reload");
      assert.equal(await field("Name of option 2").inputValue(), "Move", "the options stay named");
      await button("Assess the options").click();
      await card("Stay").waitFor();
      assert.equal(await newSession().count(), 0);
    }

    await page.goto("/audit");
    await button("Run the audit").click();
    await card("Two Branches say the same").waitFor();
    // Enter sends, as in every other conversation; Shift+Enter breaks the line.
    const message = field("Your message (Audit chat)");
    await message.fill("Why two?");
    await message.press("Shift+Enter");
    await message.pressSequentially("They differ.");
    await message.press("Enter");
    await page.getByText("Shall I add a Branch for Practice under Mastery?").waitFor();
    assert.equal(await message.inputValue(), "");
    await page.getByRole("log", { name: "Audit chat" }).getByText("They differ.").waitFor();
    await api("DELETE", `/session/${await sessionOf(page)}`);
    await button("Dismiss", card("Family time overlaps")).click();
    await page
      .getByText("no longer has the findings that were still open", { exact: false })
      .waitFor();
    await card("Two Branches say the same").waitFor({ state: "detached" });
    assert.equal(await page.getByRole("alert").count(), 0, "nothing else is said of it");
    await inspect("audit-lost-without-reload");
  }));

test("a failed audit names the button that runs it, and a long talk over its findings goes on", () =>
  withVelmora({ ...WORLD, refusals: [500] }, async ({ page, api, model, inspect }) => {
    const button = (name) => page.getByRole("button", { name, exact: true });
    await setUp({ api, page });
    await model("POST", "/rules", [{ on: "GRAPH COHERENCE AUDIT", ending: "failure" }]);
    await page.goto("/audit");
    await button("Run the audit").click();
    await page.getByRole("alert").getByText("Then press “Run the audit”.").waitFor();
    await inspect("audit-failed");

    await model("POST", "/rules", [WORLD.rules[0]]);
    await button("Run the audit").click();
    await page.getByRole("region", { name: "Two Branches say the same", exact: true }).waitFor();
    // Nine long messages: the whole conversation would be more than one request may carry.
    const message = page.getByRole("textbox", { name: "Your message (Audit chat)" });
    const said = page.getByRole("log", { name: "Audit chat" }).getByRole("article");
    for (let count = 1; count <= 9; ++count) {
      await message.fill(`Message ${count}: ${"words ".repeat(10_000)}`);
      await message.press("Enter");
      await said.nth(2 * count - 1).waitFor();
    }
    assert.equal(await page.getByRole("alert").count(), 0);
    assert.equal(await message.inputValue(), "");
  }));

/** The id of the session that the page's browser holds. */
const sessionOf = (page) =>
  page.evaluate(() => {
    const key = "velmora.session.individual.";
    return JSON.parse(localStorage.getItem(key)).session_id;
  });

const TEAM_WORLD = {
  settings: "OPERATOR_MODE = true",
  rules: [
    {
      on: "collective Bough-level impact",
      say: { impacts: [{ id: "BOUGH_CARE", severity: "STRAIN" }] },
      then: [{ say: { impacts: [] } }],
    },
    { on: "ORG TRACK DELIBERATION", say: { response_seed: "The rota leaves more freedom." } },
    { on: "TEAM COUNSELOR — CALL B", say: `The rota leaves everyone more freedom. ${HOSTILE}` },
  ],
};

test("a team weighs its options and talks them over", () =>
  withVelmora(TEAM_WORLD, async ({ page, api, inspect }) => {
    const button = (name, within = page) => within.getByRole("button", { name, exact: true });
    const field = (name) => page.getByRole("textbox", { name, exact: true });
    await api("POST", "/user/apikey/save", { owner: "Ann", api_key: KEY });
    await page.goto("/moral");
    await field("Contributor tag").fill("Ann");
    await button("Enter").click();
    await page.getByRole("link", { name: "Decide" }).click();

    for (const [name, description] of [
      ["Share the rota", "Everyone takes one late shift a month"],
      ["Hire cover", "Pay an agency for the late shifts"],
    ]) {
      await field("Option").fill(name);
      await field("What it means").fill(description);
      await button("Assess").click();
      await page.getByRole("region", { name, exact: true }).waitFor();
    }
    await page.getByText("KS distance").first().waitFor();
    await field("Your message (Team chat)").fill("Which is fairer?");
    await button("Send").click();
    await page.getByText("The rota leaves everyone more freedom.", { exact: false }).waitFor();
    await inspect("team-decide");
    assert.notEqual(await page.title(), "owned");

    await button("Clear the options").click();
    await page.getByRole("region", { name: "Share the rota" }).waitFor({ state: "detached" });
  }));
