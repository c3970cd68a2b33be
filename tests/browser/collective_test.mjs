// A coordinator's collective project, from an empty home to a ratified decision.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { BOUGHS, HOSTILE, person, sees, withVelmora } from "./harness.mjs";

const WORLD = {
  settings: "OPERATOR_MODE = true",
  refusals: [409],
  rules: [
    {
      on: "AGENTIC OPTION ASSESSMENT",
      say: {
        options: [
          { name: "Option 1", impacts: [{ id: "BOUGH_CARE", severity: "STRENGTHEN" }] },
          { name: "Option 2", impacts: [{ id: "BOUGH_CARE", severity: "DESTROY" }] },
        ],
      },
    },
    { on: "practically executable", say: { flag: "clean" } },
  ],
};

test("a coordinator sets up a project, assesses it despite gaps, decides and takes in an artifact", () =>
  withVelmora(WORLD, async ({ page, api, home, inspect }) => {
    const button = (name) => page.getByRole("button", { name, exact: true });
    const field = (name) => page.getByLabel(name, { exact: true });
    const card = (name) => page.getByRole("region", { name, exact: true });

    await page.goto("/collective-login");
    await page.getByRole("heading", { name: "Collective projects" }).waitFor();
    await card("Projects").getByText("No project yet.").waitFor();
    await inspect("collective-empty");
    // Graphs made in another tab after the page was opened are offered without a reload.
    const elsewhere = await page.context().newPage();
    await person(api, home, "Ann", BOUGHS.slice(0, 4));
    await person(api, home, "Bob", BOUGHS);
    await elsewhere.close();
    await page.bringToFront();

    await page.getByText("New project").click();
    await field("Project name").fill("Summer house");
    // Those with a graph here are offered by name; others are typed.
    const here = page.getByRole("group", { name: "People with a graph on this computer" });
    await here.getByLabel("Ann", { exact: true }).check();
    await inspect("collective-new-project");
    await field("Participants").fill("Bob");
    await button("Create project").click();
    await page.getByRole("heading", { name: "Summer_house" }).waitFor();
    await field("Add options").fill("Stay: Keep the flat\nMove: Take the job");
    await button("Register options").click();
    await card("Options").getByText("Take the job").waitFor();

    await field("Situation").fill("The lease ends in June.");
    await button("Check and assess").click();
    const asked = page.getByRole("dialog", { name: "Assess with gaps?" });
    await asked.waitFor();
    assert.match(await card("Assess on this computer").innerText(), /Ann\s+gaps/);
    await inspect("collective-gaps");
    await asked.getByRole("button", { name: "Assess anyway" }).click();
    const run = card("Assess on this computer");
    await run.getByText("Rights analysis is the mandatory next step").waitFor();
    assert.match(await run.locator("thead").last().innerText(), /Ann\s+Bob\s+Mean/);

    const results = card("Results");
    await results.getByRole("cell", { name: "Bob" }).first().waitFor();
    const hash = await results.locator("code.hash").last().innerText();
    assert.match(hash, /^[0-9a-f]{16}$/);
    const shared = await api("GET", "/project/Summer_house/results");
    assert.equal(shared.content_hash, hash);
    await inspect("collective-assessed");

    const decision = card("Decision");
    await decision.getByLabel("Option", { exact: true }).selectOption("Move");
    await decision.getByLabel("Why the group chose it").fill(HOSTILE);
    await decision.getByRole("button", { name: "Ratify", exact: true }).click();
    await decision.getByText("“Move” is ratified.").waitFor();
    await results.getByText(HOSTILE).waitFor();
    assert.equal(await page.title(), "Collective · Velmora");
    assert.ok(await decision.getByRole("button", { name: "Run Rights Test" }).isVisible());

    await button("Create invite").click();
    const invite = card("Participants elsewhere").getByLabel("Invite", { exact: true });
    await invite.waitFor();
    assert.ok((await invite.inputValue()).length > 100);
    await inspect("collective-decided");

    // The coordinator's own graph answers the invite, as another installation would.
    const answering = card("Answer an invite");
    const whose = answering.getByLabel("Which graph is yours?");
    assert.deepEqual(await whose.locator("option").allInnerTexts(), ["Ann", "Bob", "User"]);
    assert.equal(await whose.inputValue(), "User");
    await answering.getByLabel("Invite", { exact: true }).fill(await invite.inputValue());
    await answering.getByRole("button", { name: "Assess on my graph" }).click();
    const sealed = answering.getByLabel("Sealed artifact, for the coordinator");
    await sealed.waitFor();
    await field("Sealed artifact").fill(await sealed.inputValue());
    await button("Submit artifact").click();
    await page.getByText(/assessment of 2 options is recorded/).waitFor();
    const participants = (await api("GET", "/project/Summer_house/results")).participants;
    assert.equal(participants.length, 3);

    // The same graph's artifact again would count its owner twice.
    await field("Sealed artifact").fill(await sealed.inputValue());
    await button("Submit artifact").click();
    await page.getByText("is recorded in this project already", { exact: false }).waitFor();
    await inspect("collective-second-artifact");
    const again = await api("GET", "/project/Summer_house/results");
    assert.equal(again.assessments.length, shared.assessments.length + 2);
  }));

test("on one machine the device's person counts once, and one without a graph hears what to do", () =>
  withVelmora({ ...WORLD, refusals: [400, 409] }, async ({ page, api, home, inspect }) => {
    const card = (within, name) => within.getByRole("region", { name, exact: true });
    await page.goto("/app");
    await page.getByLabel("Your name").fill("ana");
    await page.getByRole("button", { name: "Begin", exact: true }).click();
    await page.getByRole("button", { name: "Run calibration" }).waitFor();
    await person(api, home, "User", BOUGHS.slice(0, 5));
    // Someone else keeps a graph here too, who takes no part in the project.
    await person(api, home, "Cleo", BOUGHS);

    // ana's mediation with Cleo is kept in her own graph, under the name that she gave.
    await page.goto("/mediate");
    await page.getByRole("textbox", { name: "Your contributor tag", exact: true }).fill("ana");
    await page.getByRole("button", { name: "Continue", exact: true }).click();
    await page.getByRole("combobox", { name: "With" }).selectOption("Cleo");
    await page.getByRole("combobox", { name: "How" }).selectOption("async");
    await page.getByRole("button", { name: "Invite", exact: true }).click();
    await page.getByRole("button", { name: "Make a checkpoint", exact: true }).waitFor();
    assert.ok(!existsSync(join(home, ".zeq-kg", "ana.db")), "no second graph of hers");

    await page.goto("/collective-login");
    await page.getByText("New project").click();
    await page.getByLabel("Project name", { exact: true }).fill("Trip");
    const here = page.getByRole("group", { name: "People with a graph on this computer" });
    await here.getByLabel("ana", { exact: true }).check();
    await page.getByLabel("Participants", { exact: true }).fill("ben");
    await page.getByRole("button", { name: "Create project", exact: true }).click();
    await page.getByRole("heading", { name: "Trip" }).waitFor();
    await page.getByLabel("Add options", { exact: true }).fill("Stay: Keep the flat\nMove: Go");
    await page.getByRole("button", { name: "Register options", exact: true }).click();
    await card(page, "Options").getByText("Keep the flat").waitFor();

    const run = card(page, "Assess on this computer");
    await run.getByRole("button", { name: "Check and assess" }).click();
    await run.getByText("ben has no graph on this computer").waitFor();
    // Her own graph's figures: the five Boughs that her Leaves further are not among the empty.
    assert.match(await run.innerText(), /ana\s+gaps\s+mastery, aesthetics, understanding\n/);
    await page
      .getByRole("dialog", { name: "Assess with gaps?" })
      .getByText("Assess anyway")
      .click();
    await run.getByText("Rights analysis is the mandatory next step").waitFor();
    assert.match(await run.locator("thead").last().innerText(), /^Option\s+ana\s+Mean\s*$/);
    await sees(run, "Send them the invite from “Participants elsewhere”");
    await inspect("collective-one-machine-assessed");

    await page.getByRole("button", { name: "Create invite", exact: true }).click();
    const invite = await card(page, "Participants elsewhere")
      .getByLabel("Invite", { exact: true })
      .inputValue();

    // ana answers the invite in a second window, on her own graph.
    const second = await page
      .context()
      .browser()
      .newContext({ baseURL: new URL(page.url()).origin });
    const other = await second.newPage();
    await other.goto("/collective-login");
    const answering = card(other, "Answer an invite");
    await answering.getByLabel("Invite", { exact: true }).fill(invite);
    await answering.getByLabel("Which graph is yours?").selectOption({ label: "ana" });
    await answering.getByRole("button", { name: "Assess on my graph" }).click();
    const sealed = await answering.getByLabel("Sealed artifact, for the coordinator").inputValue();
    await second.close();

    await page.getByLabel("Sealed artifact", { exact: true }).fill(sealed);
    await page.getByRole("button", { name: "Submit artifact", exact: true }).click();
    await sees(page, "This artifact was made on this computer, from the graph of “ana”.");
    const results = await api("GET", "/project/Trip/results");
    assert.deepEqual(
      results.participants.map((person) => person.name),
      ["ana", "ben"],
    );
    assert.deepEqual([...new Set(results.assessments.map((row) => row.person))], ["ana"]);
    await sees(card(page, "Results"), "No assessment recorded yet for ben.");
    await page.getByText("from the graph of “ana”").first().scrollIntoViewIfNeeded();
    await inspect("collective-one-machine-counted-once");

    // Her two names are one person in a new project too.
    const projectName = page.getByLabel("Project name", { exact: true });
    if (!(await projectName.isVisible())) await page.getByText("New project").click();
    await projectName.fill("Twice");
    await here.getByLabel("ana", { exact: true }).check();
    await page.getByLabel("Participants", { exact: true }).fill("User");
    await page.getByRole("button", { name: "Create project", exact: true }).click();
    await sees(page, "'ana' and 'User' are one person: both name the graph User.");
    await inspect("collective-one-machine-one-person");
  }));
