// The tree, the organisation's views and the demonstrations on Robin Hood's band.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readdir, rm } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";

import { HOSTILE, KEY, PROGRAMS, programEnvironment, withVelmora } from "./harness.mjs";

const RATING = "AGENTIC OPTION ASSESSMENT";
const rated = (name, id, severity) => ({ name, impacts: [{ id, severity }] });

const BAND = [
  {
    on: "",
    say: "Robin and Little John part ways over the stores; Marian sides with the villages.",
  },
  { on: "OPTION: ", say: { flag: "ok", issue: "" } },
  {
    on: RATING,
    say: {
      options: [
        rated("Distribute to villages", "BOUGH_MASTERY", "DEGRADE"),
        rated("Reserve operational capacity", "BOUGH_CARE", "STRAIN"),
        rated("Raid the convoy", "BOUGH_VITALITY", "DEGRADE"),
        rated("Build alliances", "BOUGH_POLITEIA", "STRENGTHEN"),
      ],
    },
  },
  {
    on: "PROPOSED ACTION:",
    say: {
      impacts: [
        { id: "BOUGH_VITALITY", severity: "DESTROY" },
        { id: "BOUGH_CARE", severity: "DESTROY" },
      ],
    },
  },
  { on: "governance rule", say: "The band shall keep one sack in three." },
];

const press = (page, name) => page.getByRole("button", { name, exact: true }).click();
const sees = (within, text) => within.getByText(text).first().waitFor();

function seedSamples(home) {
  execFileSync(join(PROGRAMS, "seed_demo_graphs"), { env: programEnvironment(home) });
}

test("a visitor runs the demonstrations that their saved key pays for", () =>
  withVelmora({ rules: BAND }, async ({ page, home, api, inspect }) => {
    await page.goto("/");
    await sees(page, "Save a key first");
    await inspect("first-launch-demo-needs-key");

    // Once set up, the first page is passed over, and the demonstrations are reached from the app.
    await api("POST", "/user/apikey/save", { owner: "User", api_key: KEY });
    await api("POST", "/user/setup", { name: "Ada" });
    await page.goto("/app");
    await page.getByRole("link", { name: "Watch it work on Robin Hood’s graphs" }).click();
    await sees(page, "are not on this machine yet");
    assert.equal((await api("GET", "/demo/availability")).samples, false);
    await inspect("demos-without-samples");
    seedSamples(home);
    // The link lands on the demonstrations, below the header, once the sections above are drawn.
    await page.setViewportSize({ width: 390, height: 844 });
    await page.reload();
    await page.getByRole("heading", { name: "One decision, three graphs" }).waitFor();
    await page.waitForFunction(() => {
      const watch = document.getElementById("watch").getBoundingClientRect().top;
      const header = document.querySelector(".masthead").getBoundingClientRect().bottom;
      return watch >= header && watch < header + 64;
    });
    await inspect("demos-landed");
    await press(page, "Open the demonstration");
    await press(page, "Think it through as Robin Hood");
    await sees(page, "You are in the demonstration, on a copy of Robin Hood’s graph.");
    assert.equal(await page.getByText("No model can answer you yet").count(), 0);
    await inspect("demo-in-app");
    // Every page shows the demonstration's graph under the banner, or the person's own.
    const banner = () =>
      page.getByText("You are in the demonstration, on a copy of Robin Hood’s graph.");
    for (const [path, name] of [
      ["/nodes", "demo-my-graph"],
      ["/tree", "demo-tree"],
      ["/app#health", "demo-health"],
      ["/audit", "demo-audit"],
    ]) {
      const sent = page.waitForRequest((request) => request.url().includes("session_id="));
      await page.goto(path);
      await banner().waitFor();
      const session_id = new URL((await sent).url()).searchParams.get("session_id");
      const state = await api("GET", `/session/${session_id}/state`);
      assert.equal(state.contributor_tag, "robin", `${path} reads the demonstration's graph`);
      if (path !== "/audit") await sees(page, "Feed Locksley through the winter");
      await inspect(name);
    }
    await press(page, "Back to my own graph");
    await sees(page, "You have left the demonstration.");
    await page.getByRole("heading", { name: "Audit your graph" }).waitFor();
    assert.equal(await banner().count(), 0);
    await inspect("demo-left");
    await page.goto("/app");
    await page.getByRole("heading", { name: "What are you weighing?" }).waitFor();
    assert.equal(await page.getByText("You are in the demonstration").count(), 0);
    assert.equal(await page.getByText("You have left the demonstration").count(), 0, "said once");

    // Opening Collective ends a demonstration, and says so.
    await page.goto("/collective-login");
    await press(page, "Open the demonstration");
    await press(page, "Think it through as Robin Hood");
    await banner().waitFor();
    await page.getByRole("link", { name: "Collective", exact: true }).click();
    await sees(page, "You have left the demonstration.");
    assert.equal(await banner().count(), 0);
    await inspect("demo-left-for-collective");
    await page.goto("/nodes");
    await page.getByRole("heading", { name: "My Graph" }).waitFor();
    assert.equal(await banner().count(), 0);

    await page.goto("/collective-login");
    await press(page, "Share out the stores");
    const scores = page.locator("table.scores").first();
    await sees(scores, "Reserve operational capacity");
    for (const name of ["Robin Hood", "Little John", "Maid Marian"])
      await scores.getByRole("columnheader", { name }).waitFor();
    await sees(page, "Marian sides with the villages");
    await inspect("collective-demo");

    await press(page, "Suggest a rule");
    const rule = page.getByLabel("Your rule");
    assert.equal(await rule.inputValue(), "The band shall keep one sack in three.");
    await rule.fill(`${HOSTILE} Keep it all.`);
    await press(page, "Test the rule");
    await sees(page, "STRUCTURAL EXCLUSION");
    await sees(page, "The Villages of Nottinghamshire.");
    assert.equal(await page.title(), "Collective · Velmora");
    await inspect("rights-demo");
  }));

test("a demonstration whose session is renewed stays on Robin Hood's graph", () =>
  withVelmora({ rules: BAND, refusals: [404] }, async ({ page, home, api, inspect }) => {
    await api("POST", "/user/apikey/save", { owner: "User", api_key: KEY });
    await api("POST", "/user/setup", { name: "Ada" });
    seedSamples(home);
    await page.goto("/collective-login");
    await press(page, "Open the demonstration");
    await press(page, "Think it through as Robin Hood");
    await sees(page, "You are in the demonstration, on a copy of Robin Hood’s graph.");
    const demonstration = () =>
      page.evaluate(() => JSON.parse(localStorage.getItem("velmora.session.individual.robin")));
    const isCopy = (active_db) => /\/demo_session_\w+\.db$/.test(active_db);

    // The service lost the session, as on a restart, and a key saved in Settings opens another:
    // each time the new session is on a copy of Robin's graph, never on the person's own.
    for (const renew of [
      async () => api("DELETE", `/session/${(await demonstration()).session_id}`),
      async () => {
        await page.goto("/app#settings");
        // The person's key pays for the demonstration, and one saved here is theirs.
        await sees(page, "Your own key pays for the demonstration. You are using OpenAI’s");
        assert.equal(await page.getByText("No key is saved").count(), 0);
        await page.getByLabel("Provider key").fill(KEY);
        await press(page, "Save key");
        await sees(page, "Key saved. A new session has started with it.");
        const keys = (await readdir(join(home, ".zeq-kg"))).filter((name) =>
          name.endsWith("_apikey.json"),
        );
        assert.deepEqual(keys, ["User_apikey.json"]);
      },
    ]) {
      const before = (await demonstration()).session_id;
      await renew();
      await page.goto("/nodes");
      await sees(page, "You are in the demonstration, on a copy of Robin Hood’s graph.");
      await sees(page, "Feed Locksley through the winter");
      const after = await demonstration();
      assert.notEqual(after.session_id, before);
      assert.ok(isCopy(after.active_db), after.active_db);
      const state = await api("GET", `/session/${after.session_id}/state`);
      assert.equal(state.contributor_tag, "robin");
    }
    await inspect("demo-renewed");
  }));

/** Two members who each record a Branch and a Leaf in the shared graph. */
async function organise(api) {
  for (const [tag, bough, branch, leaf] of [
    ["ann", "BOUGH_CARE", "Serve the neighbourhood", "Run the food bank on Tuesdays"],
    ["Bob", "BOUGH_MASTERY", "Teach the trade", "Train two apprentices a year"],
  ]) {
    const { session_id } = await api("POST", "/session/create", {
      velmora_mode: "organization",
      contributor_tag: tag,
    });
    const post = (path, body) => api("POST", path, { session_id, ...body });
    const { id } = await post("/branches/create", { name: branch, basal_connections: [bough] });
    await post("/nodes/create", {
      name: leaf,
      description: `${leaf}, with the others who share the work`,
      basal_connections: [bough],
      branch_connections: [id],
    });
  }
}

test("a demonstration session, its tree, and an organisation's views", () =>
  withVelmora(
    { rules: BAND, settings: "OPERATOR_MODE = true" },
    async ({ page, home, api, inspect }) => {
      seedSamples(home);
      await page.goto("/");
      await press(page, "Open the demonstration");
      await sees(page, "The village of Locksley has three weeks of grain left");
      await sees(page, "Raid the convoy.");
      await inspect("first-launch-demo");

      await page.getByRole("link", { name: "See his graph" }).click();
      const justice = page.getByRole("region", { name: "Politeia" });
      await sees(justice, "Justice for the poor");
      await sees(justice, "Feed Locksley through the winter");
      assert.equal(await page.getByLabel("Whose commitments").count(), 0);
      // A Leaf that furthers two Boughs grows on each, as the other views count it.
      const { session_id } = await page.evaluate(() =>
        JSON.parse(localStorage.getItem("velmora.session.individual.robin")),
      );
      const lessons = "Teach the village children to draw a bow";
      await api("POST", "/nodes/create", {
        session_id,
        name: lessons,
        description: "Every Sunday on the green at Locksley, for any child who comes",
        basal_connections: ["BOUGH_MASTERY", "BOUGH_CARE"],
      });
      await page.reload();
      for (const name of ["Mastery", "Care"])
        await sees(page.getByRole("region", { name }), lessons);
      await inspect("tree-demo");

      await organise(api);
      await page.evaluate(() =>
        sessionStorage.setItem(
          "velmora.identity",
          JSON.stringify({ velmora_mode: "organization", contributor_tag: "ann" }),
        ),
      );
      await page.goto("/tree");
      await page.getByLabel("Whose commitments").selectOption("Bob");
      await sees(page.getByRole("region", { name: "Mastery" }), "Train two apprentices a year");
      assert.equal(
        await page.getByRole("region", { name: "Care" }).getByText("Run the food bank").count(),
        0,
      );
      await inspect("tree-organisation");

      await page.getByRole("link", { name: "Coverage" }).click();
      await page.getByRole("columnheader", { name: "Bob" }).waitFor();
      await sees(page.getByRole("row", { name: /Care/ }), "Serve the neighbourhood");
      await inspect("coverage-matrix");

      await page.getByRole("link", { name: "Everyone" }).click();
      const rows = page.getByRole("row");
      await sees(rows.filter({ hasText: "you" }).first(), "ann");
      await press(page, "Commitment");
      assert.match(await rows.nth(1).innerText(), /Run the food bank/);
      await press(page, "Commitment");
      assert.match(await rows.nth(1).innerText(), /Train two apprentices/);
      await inspect("commitments");
    },
  ));

test("a link from another port opens a page, and a demonstration that nobody pays for says why", () =>
  withVelmora({ rules: BAND, refusals: [400, 403] }, async ({ page, home, api, inspect }) => {
    await api("POST", "/user/apikey/save", { owner: "User", api_key: KEY });
    await api("POST", "/user/setup", { name: "Ada" });
    seedSamples(home);

    // A page of another program on this machine links to Velmora.
    const service = new URL((await page.goto("/app")).url());
    const neighbour = `http://127.0.0.1:${Number(service.port) + 1}/`;
    await page.route(neighbour, (route) =>
      route.fulfill({
        contentType: "text/html",
        body: `<a href="${service.origin}/app">Velmora</a>`,
      }),
    );
    await page.goto(neighbour);
    await page.getByRole("link", { name: "Velmora" }).click();
    await page.getByRole("heading", { name: "What are you weighing?" }).waitFor();
    await inspect("opened-from-another-port");

    // The key that the page saw is gone by the time the demonstration runs.
    await page.goto("/collective-login");
    await page.getByRole("button", { name: "The Sheriff’s convoy" }).waitFor();
    await rm(join(home, ".zeq-kg", "User_apikey.json"));
    await press(page, "The Sheriff’s convoy");
    await sees(page.getByRole("alert"), "which your own provider key pays for");
    assert.equal(await page.getByText("needs no key", { exact: false }).count(), 0);
    await inspect("demo-without-payer");
  }));
