// Two contributors mediate from an empty home to a ratified maxim whose rights result is stored,
// hand a session over by checkpoint, and the organisation walks the cascade of a new law.
import assert from "node:assert/strict";
import { writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";

import { HOSTILE, KEY, inspect as inspectPage, withVelmora } from "./harness.mjs";

const WORLD = {
  settings: "OPERATOR_MODE = true",
  rules: [
    { on: "neutral background brief", say: "A careful party who values fair rotas." },
    { on: "opening Intake Report", say: "Both parties want the nights covered fairly." },
    { on: "You are preparing a mediation reframe", say: "Both are short of sleep." },
    { on: "neutral professional mediator", say: `I hear you. ${HOSTILE}\nSIGNAL: SUGGEST_ADVANCE` },
    { on: "public objection", say: "Your objection is on the record." },
    { on: "performing an argument audit", say: "AUDIT: CLEAR" },
    { on: "Reply with the single word: OK", say: "OK" },
    {
      on: "collective Bough-level impact",
      say: { impacts: [{ id: "BOUGH_CARE", severity: "STRENGTHEN" }] },
    },
  ],
};

/** A personal graph for each party, with a Leaf that furthers Care. */
async function giveGraphs(api, home) {
  for (const party of ["ann", "bob"]) {
    const active_db = join(home, ".zeq-kg", `${party}.db`);
    const { session_id } = await api("POST", "/session/create", { active_db });
    await api("POST", "/nodes/create", {
      session_id,
      name: "Fair nights",
      description: "Sharing the night shifts fairly with the whole team",
      basal_connections: ["BOUGH_CARE"],
    });
  }
}

function helpers(page) {
  return {
    button: (name, within = page) => within.getByRole("button", { name, exact: true }),
    card: (name) => page.getByRole("region", { name, exact: true }),
    field: (name) => page.getByRole("textbox", { name, exact: true }),
  };
}

async function enter(page, tag) {
  const { button, field } = helpers(page);
  await page.goto("/mediate");
  await field("Your contributor tag").fill(tag);
  await button("Continue").click();
}

/** Each party says the phase has done its work; the second moves the session on. */
async function bothConfirm(ann, bob, next) {
  await helpers(ann).button("This phase has done its work").click();
  await ann.getByText("Waiting for bob.").waitFor();
  await helpers(bob).button("This phase has done its work").click();
  await bob.getByText(`Now in ${next}.`).waitFor();
}

test("two contributors mediate live, from the invitation to a stored rights result", () =>
  withVelmora(WORLD, async ({ page: ann, api, home, inspect }) => {
    // Alone on the machine, ann reads why nobody can be invited, and what brings them.
    await enter(ann, "ann");
    await ann.getByText("Nobody else can take part yet.", { exact: false }).waitFor();
    assert.equal(await ann.getByRole("combobox", { name: "With" }).count(), 0);
    await inspect("mediate-nobody-yet");

    await giveGraphs(api, home);
    // The device's person, a demonstration's copy of a graph and a group are on this machine too.
    await api("POST", "/user/setup", { name: "Ada" });
    await api("POST", "/session/create", {});
    await writeFile(join(home, ".zeq-kg", "demo_session_079619da.db"), "");
    const group = { group_name: "Elm House", creator_tag: "ann", invite_code: "elm-1" };
    await api("POST", "/org/group/create", group);
    await api("POST", "/user/apikey/save", { owner: "bob", api_key: "sk-ant-a-key-for-tests" });
    const bob = await ann.context().newPage();
    await ann.reload();
    await inspect("mediate-home");
    const a = helpers(ann);
    const other = ann.getByRole("combobox", { name: "With" });
    const offered = await other.locator("option").allInnerTexts();
    assert.deepEqual(offered, ["Choose the other party", "Ada", "bob"]);
    await other.selectOption({ label: "Ada" });
    assert.equal(await other.inputValue(), "User");
    await inspect("mediate-with-by-name");
    await other.selectOption("bob");
    await a.field("What it is about").fill(`The night rota ${HOSTILE}`);
    await a.button("Invite").click();
    await a.card("ann and bob").getByText("Invitation", { exact: true }).waitFor();

    await enter(bob, "bob");
    const b = helpers(bob);
    await bob.getByText("From ann").waitFor();
    await b.button("Join").click();
    await b.card("ann and bob").getByText("Intake", { exact: true }).first().waitFor();

    // Each reads the name of the provider that serves them.
    await bob.getByText("confirms the facts as Claude has described them").waitFor();
    await ann.getByText("confirms the facts as OpenAI has described them").waitFor();
    await ann.evaluate(() => window.scrollTo(0, 0));
    await inspect("mediate-phase");
    await ann.getByText("Intake", { exact: true }).first().waitFor();
    await a.button("Write the briefs and the report").click();
    await ann.getByText("Both parties want the nights covered fairly.").waitFor();
    await inspect("mediate-intake");
    await bothConfirm(ann, bob, "Opening");

    await a.field("Say to the mediator").fill("Nights are hard for me.");
    await a.button("Send").click();
    await ann.getByText("The mediator thinks this phase has done its work.").waitFor();
    await ann.getByText(HOSTILE, { exact: false }).first().waitFor();
    await bob.getByText("Object to how the situation is described").click();
    await b.field("Your objection").fill("It is not only about nights.");
    await b.button("Put it on the record").click();
    await bob.getByText("Your objection is on the record.").waitFor();
    await inspect("mediate-dialogue");

    await bothConfirm(ann, bob, "Exploration");
    await bothConfirm(ann, bob, "Reframe");
    await bothConfirm(ann, bob, "Bridge");
    await bothConfirm(ann, bob, "Ratification");
    await a.card("The agreed maxim").getByText("No maxim has been agreed yet").waitFor();
    assert.equal(await a.button("I can and do accept this principle").count(), 0);
    await inspect("mediate-no-maxim");
    await a.field("Word the maxim").fill("Share the nights by turns");
    await a.button("Store the wording").click();
    await bob.getByText("Share the nights by turns").first().waitFor();

    await a.button("I can and do accept this principle").click();
    await ann.getByText("Your ratification is recorded.").waitFor();
    await b.button("I can and do accept this principle").click();
    await b.card("The agreed maxim").getByText("COEXISTS", { exact: true }).waitFor();
    await ann.getByText("COEXISTS", { exact: true }).waitFor();
    await inspect("mediate-ratified");

    const sessions = await api("GET", "/mediate/pending/bob");
    assert.deepEqual(sessions.invitations, []);
    assert.notEqual(await ann.title(), "owned");
  }));

test("on one person's machine the key saved on the first page pays for a live mediation", () =>
  withVelmora(
    {
      rules: [
        { on: "", say: "What brings you here?" },
        ...WORLD.rules,
        { on: "Reply with the single word: OK", say: "OK" },
      ],
      refusals: [500],
    },
    async ({ page: ann, api, model, inspect }) => {
      await ann.goto("/app");
      await ann.getByLabel("Your name").fill("Dee");
      await ann.getByLabel("Provider key").fill(KEY);
      await helpers(ann).button("Begin").click();
      await ann.getByRole("link", { name: "Continue to Velmora" }).waitFor();
      const ben = await ann.context().newPage();
      for (const [page, tag] of [
        [ann, "ann"],
        [ben, "ben"],
      ]) {
        await page.goto("/moral");
        await page.getByLabel("Contributor tag").fill(tag);
        await helpers(page).button("Enter").click();
        await page.getByText(`Speaking as ${tag}`).waitFor();
        // What makes a tag known to the others: something that it declared in the shared graph.
        const { session_id } = await api("POST", "/session/create", {
          velmora_mode: "organization",
          contributor_tag: tag,
        });
        await api("POST", "/nodes/create", {
          session_id,
          name: `Rest for ${tag}`,
          description: "Enough sleep between the night shifts",
          basal_connections: ["BOUGH_CARE"],
        });
      }

      await enter(ann, "ann");
      const a = helpers(ann);
      await ann.getByRole("combobox", { name: "With" }).selectOption("ben");
      await a.button("Invite").click();
      await enter(ben, "ben");
      await helpers(ben).button("Join").click();
      await a.card("ann and ben").getByText("Intake", { exact: true }).first().waitFor();
      await a.field("Say to the mediator").fill("Nights are hard for me.");
      await a.button("Send").click();
      await ann.getByText("The mediator thinks this phase has done its work.").waitFor();
      const mediated = (await model("GET", "/calls")).filter(({ prompt }) =>
        prompt.includes("neutral professional mediator"),
      );
      assert.deepEqual(
        mediated.map(({ api_key }) => api_key),
        [KEY],
      );
      await inspect("mediate-one-machine");

      await model("POST", "/rules", [{ on: "neutral professional mediator", ending: "failure" }]);
      const history = ann.getByRole("log", { name: "What has been said" });
      const entries = await history.getByRole("article").count();
      await a.field("Say to the mediator").fill("And the weekends too.");
      await a.button("Send").click();
      await ann.getByRole("alert").getByText("The language model did not answer.").waitFor();
      assert.equal(await ann.getByRole("alert").count(), 1, "the failure is told once");
      assert.equal(await a.field("Say to the mediator").inputValue(), "And the weekends too.");
      assert.equal(await history.getByRole("article").count(), entries);
      await inspect("mediate-mediator-failed");
    },
  ));

test("a session crosses between two installations as a checkpoint", () =>
  withVelmora(WORLD, async ({ page: ann, api, home, inspect }) => {
    await giveGraphs(api, home);
    const bob = await ann.context().newPage();
    await enter(ann, "ann");
    const a = helpers(ann);
    await ann.getByRole("combobox", { name: "With" }).selectOption("bob");
    await ann.getByRole("combobox", { name: "How" }).selectOption("async");
    await a.button("Invite").click();
    await a.button("Make a checkpoint").click();
    const checkpoint = await ann.getByLabel("Checkpoint", { exact: true }).innerText();
    await inspect("mediate-checkpoint");

    await enter(bob, "bob");
    const b = helpers(bob);
    // A text larger than any checkpoint, as a paste would send it, without drawing it.
    await bob.route(
      "**/mediate/async/session/checkpoint/import",
      (route) =>
        route.continue({
          postData: JSON.stringify({ contributor_tag: "bob", checkpoint: "A".repeat(5 << 20) }),
        }),
      { times: 1 },
    );
    await b.field("Checkpoint").fill("AAAA");
    await b.button("Import").click();
    await bob
      .getByRole("alert")
      .getByText("A checkpoint holds at most 4 MB", { exact: false })
      .waitFor();
    await inspectPage(bob, "mediate-checkpoint-too-large");
    await b.field("Checkpoint").fill(checkpoint);
    await b.button("Import").click();
    await b.card("ann and bob").getByText("Asynchronous").waitFor();
    await b.field("Checkpoint").waitFor({ state: "detached" });
    await b.field("Say to the mediator").fill("Nights are hard.");
    await b.button("Send").click();
    await bob.getByText("I hear you.", { exact: false }).first().waitFor();
  }));

test("a checkpoint mediation names a party on another installation", () =>
  withVelmora(WORLD, async ({ page: ann, inspect }) => {
    // Nobody else is on this machine: the other party is named, not chosen.
    await enter(ann, "ann");
    const a = helpers(ann);
    await ann.getByRole("combobox", { name: "How" }).selectOption("async");
    assert.equal(await ann.getByText("add a Leaf").count(), 0);
    await a.field("With").fill("carol");
    await a.field("What it is about").fill("The night rota");
    await inspect("mediate-with-elsewhere");
    await a.button("Invite").click();
    await a.card("ann and carol").getByText("Asynchronous").waitFor();
    await a.button("Make a checkpoint").click();
    await ann.getByLabel("Checkpoint", { exact: true }).waitFor();
  }));

/** A text put on the clipboard and pasted into the focused box, as a person pastes. */
async function paste(page, box, text) {
  await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
  await page.evaluate((words) => navigator.clipboard.writeText(words), text);
  await box.focus();
  await page.keyboard.press("Control+V");
}

test("the largest checkpoint is taken in at once", () =>
  withVelmora(WORLD, async ({ page: bob, api, home, inspect }) => {
    await giveGraphs(api, home);
    const parties = { stakeholder_a: "ann", stakeholder_b: "bob", contributor_tag: "ann" };
    const { session_id } = await api("POST", "/mediate/async/session/create", parties);
    // Objections until the session is as large as a checkpoint may carry.
    const act = `/mediate/async/session/${session_id}/objection`;
    for (const size of [500 << 10, 100 << 10, 20 << 10]) {
      const words = "The rota leaves me the nights again. ".repeat(size / 37);
      const objection = { contributor_tag: "ann", objection: words };
      while (await api("POST", act, objection).then(Boolean, () => false));
    }
    const { checkpoint } = await api("POST", `${act.replace("objection", "")}checkpoint/export`, {
      contributor_tag: "ann",
    });
    assert.ok(checkpoint.length > 3.5e6, `${checkpoint.length} characters`);

    await enter(bob, "bob");
    const b = helpers(bob);
    const started = Date.now();
    await paste(bob, b.field("Checkpoint"), checkpoint);
    await bob.getByText(/ \d\.\d MB/).waitFor();
    const took = Date.now() - started;
    assert.ok(took < 2000, `the paste held the tab for ${took} ms`);
    const drawn = await bob.evaluate(() =>
      Math.max(
        document.body.innerText.length,
        ...[...document.querySelectorAll("textarea")].map(({ value }) => value.length),
      ),
    );
    assert.ok(drawn < 100_000, `${drawn} characters drawn`);
    await b.button("Import").scrollIntoViewIfNeeded();
    await inspect("mediate-checkpoint-pasted");
    const sent = bob.waitForRequest("**/mediate/async/session/checkpoint/import");
    await b.button("Import").click();
    assert.equal((await sent).postDataJSON().checkpoint, checkpoint);
    await b.card("ann and bob").getByText("Asynchronous").waitFor();
  }));

/** Seals the sender's copy on their page and carries the text by hand into the receiver's page. */
async function handOver(from, to) {
  await helpers(from).button("Make a checkpoint").click();
  const checkpoint = await from.getByLabel("Checkpoint", { exact: true }).innerText();
  const back = helpers(to).button("All my mediations");
  if (await back.count()) await back.click();
  await helpers(to).field("Checkpoint").fill(checkpoint);
  await helpers(to).button("Import").click();
  await to.getByText("Asynchronous").waitFor();
}

/** Both confirm each phase up to the ratification, handing the copy over between them. */
async function toRatification(id, ann, bob) {
  let [holder, other] = [ann, bob];
  for (let move = 0; move < 5; move++) {
    await holder.act("phase-confirm");
    const { checkpoint } = await holder.act("checkpoint/export");
    await other.api("POST", "/mediate/async/session/checkpoint/import", {
      contributor_tag: other.tag,
      checkpoint,
    });
    assert.equal((await other.act("phase-confirm")).advanced, true);
    [holder, other] = [other, holder];
  }
  async function copyOf(party) {
    return party.api("GET", `/mediate/async/session/${id}?contributor_tag=${party.tag}`);
  }
  return copyOf;
}

test("two installations agree only on the wording that both accepted", () =>
  withVelmora(WORLD, async ({ page: ann, api: atAnn, home: annHome, inspect }) =>
    withVelmora(WORLD, async ({ page: bob, api: atBob, home: bobHome, inspect: inspectBob }) => {
      await giveGraphs(atAnn, annHome);
      await giveGraphs(atBob, bobHome);
      const [a, b] = [helpers(ann), helpers(bob)];
      await enter(ann, "ann");
      await ann.getByRole("combobox", { name: "With" }).selectOption("bob");
      await ann.getByRole("combobox", { name: "How" }).selectOption("async");
      await a.button("Invite").click();
      const id = (await ann.getByText(/^Session MED_/).innerText()).replace("Session ", "");
      await enter(bob, "bob");
      await handOver(ann, bob);

      const party = (api, tag) => ({
        api,
        tag,
        act: (what) =>
          api("POST", `/mediate/async/session/${id}/${what}`, { contributor_tag: tag }),
      });
      const [annAt, bobAt] = [party(atAnn, "ann"), party(atBob, "bob")];
      const copyOf = await toRatification(id, annAt, bobAt);
      await b.button("All my mediations").click();
      await b.button("Open").click();
      await b.field("Word the maxim").fill("Share the nights by turns");
      await b.button("Store the wording").click();
      await b.button("I can and do accept this principle").click();
      await bob.getByText("Your ratification is recorded.").waitFor();

      await handOver(bob, ann);
      await ann.getByText("Ratified by bob.").waitFor();
      await a.field("Word the maxim").fill("Share the nights by turns, weekends included");
      await a.button("Store the wording").click();
      await a.card("The agreed maxim").getByText("weekends included").waitFor();
      assert.equal(await ann.getByText("Ratified by bob.").count(), 0);
      await a.button("I can and do accept this principle").click();
      await ann.getByText("Your ratification is recorded.").waitFor();
      assert.deepEqual((await copyOf(annAt)).ratifications, { ann: true, bob: false });

      await handOver(ann, bob);
      await bob
        .getByText("The maxim changed since you ratified it; read it and ratify again.")
        .waitFor();
      await inspectBob("mediate-maxim-changed");
      await b.button("I can and do accept this principle").click();
      await b.card("The agreed maxim").getByText("COEXISTS", { exact: true }).waitFor();
      await handOver(bob, ann);
      await a.card("The agreed maxim").getByText("COEXISTS", { exact: true }).waitFor();
      await inspect("mediate-agreed-by-checkpoint");
      for (const copy of [await copyOf(annAt), await copyOf(bobAt)]) {
        assert.equal(copy.phase, "COMPLETE");
        assert.equal(copy.agreed_maxim, "Share the nights by turns, weekends included");
        assert.deepEqual(copy.ratifications, { ann: true, bob: true });
      }
    }),
  ));

test("an organisation walks the cascade of a new law and closes a deliberation", () =>
  withVelmora(WORLD, async ({ page, api, model, inspect }) => {
    const opened = await api("POST", "/session/create", {
      velmora_mode: "organization",
      contributor_tag: "ann",
    });
    const leaf = async (name) =>
      (
        await api("POST", "/nodes/create", {
          session_id: opened.session_id,
          name,
          description: `Running the ${name.toLowerCase()} for the whole ward`,
          basal_connections: ["BOUGH_CARE"],
        })
      ).id;
    const nights = await leaf("Night shifts");
    const days = await leaf("Day rota");
    await model("POST", "/rules", [
      {
        on: "A new law has been ratified",
        say: [
          { node_id: nights, reason: "Nobody may work nights alone." },
          { node_id: days, reason: "The day rota must change with it." },
        ],
      },
    ]);

    await enter(page, "ann");
    const { button, card, field } = helpers(page);
    await button("Laws and deliberations").click();
    await page.getByText("No deliberation holds the graph.").waitFor();
    await field("The law").fill("Nobody works nights alone");
    await button("Ratify as a law").click();
    await button("Find the Projects it constrains").click();
    await page.getByText("Nobody may work nights alone.").waitFor();
    await inspect("mediate-cascade");
    await button("Retire").click();
    await page.getByText("The day rota must change with it.").waitFor();
    await button("Transform…").click();
    await field("The Project that takes its place").fill("Paired rota");
    await page.getByRole("checkbox", { name: "Care", exact: true }).check();
    await button("Transform").click();
    await page.getByText("2 of 2 decided.").waitFor();
    await button("Complete the cascade").click();
    await card("Laws").getByText("cascade complete").waitFor();

    const tree = await api("GET", `/nodes/list?session_id=${opened.session_id}`);
    const statuses = Object.fromEntries(tree.projects.map(({ name, status }) => [name, status]));
    assert.deepEqual(statuses, {
      "Day rota": "BLOCKED",
      "Night shifts": "BLOCKED",
      "Paired rota": "ACTIVE",
    });

    await field("The question").fill("Who covers the weekend nights?");
    await button("Open a deliberation").click();
    await button("Announce the cut-off").click();
    await page.getByText("Edits lock at", { exact: false }).waitFor();
    await field("The option chosen").fill("Pairs by turns");
    await button("Close with this decision").click();
    await field("The question").waitFor();
    await inspect("mediate-deliberation");
  }));
