// A graph seeded from conversation: the Explorer, the leaf interview and the organisation's seeder.
import assert from "node:assert/strict";
import { test } from "node:test";
import { deflateSync } from "node:zlib";

import { HOSTILE, KEY, asksBeforeLeaving, withVelmora } from "./harness.mjs";

/** A PDF whose one page opens a text that runs on for 128 MB, from about a megabyte. */
function pdfOfEndlessWord() {
  const contents = deflateSync(
    Buffer.concat([Buffer.from("BT ("), Buffer.alloc(128 << 20, "word")]),
    {
      level: 1,
    },
  );
  const objects = [
    Buffer.from("<< /Type /Catalog /Pages 2 0 R >>"),
    Buffer.from("<< /Type /Pages /Kids [3 0 R] /Count 1 >>"),
    Buffer.from("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] /Contents 4 0 R >>"),
    Buffer.concat([
      Buffer.from(`<< /Length ${contents.length} /Filter /FlateDecode >>\nstream\n`),
      contents,
      Buffer.from("\nendstream"),
    ]),
  ];
  const parts = [Buffer.from("%PDF-1.4\n")];
  let at = parts[0].length;
  const offsets = objects.map((object, index) => {
    const part = Buffer.concat([
      Buffer.from(`${index + 1} 0 obj\n`),
      object,
      Buffer.from("\nendobj\n"),
    ]);
    parts.push(part);
    at += part.length;
    return at - part.length;
  });
  const entries = offsets
    .map((offset) => `${String(offset).padStart(10, "0")} 00000 n \n`)
    .join("");
  const size = objects.length + 1;
  parts.push(
    Buffer.from(
      `xref\n0 ${size}\n0000000000 65535 f \n${entries}` +
        `trailer\n<< /Size ${size} /Root 1 0 R >>\nstartxref\n${at}\n%%EOF\n`,
    ),
  );
  return Buffer.concat(parts);
}

const WORLD = {
  settings: "OPERATOR_MODE = true",
  rules: [
    { on: "Reply with the single word: OK", say: "OK" },
    { on: "NARRATIVE ELICITATION", say: `What fills your week? ${HOSTILE}` },
    {
      on: "E2 SEED DISTILLATION",
      say: [
        {
          name: "Tending my mother",
          description: "Visiting her every Sunday.",
          basal_connections: ["BOUGH_CARE"],
        },
        {
          name: "Keeping fit",
          description: "Running before work.",
          basal_connections: ["BOUGH_VITALITY"],
        },
        {
          name: HOSTILE,
          description: "Playing in a quartet with friends.",
          basal_connections: ["BOUGH_AESTHETICS"],
        },
      ],
    },
    { on: "short, conversational interview", say: "What do you do toward it?" },
    {
      on: "INSTITUTIONAL SEEDER",
      say: {
        stakeholders: [
          {
            name: "Harbour Board",
            projects: [
              {
                name: "Pilot service",
                description: "Guiding every ship into the harbour.",
                basal_ends: [
                  { end_id: "BOUGH_CARE", rel: "FURTHERS", weight: 0.8 },
                  { end_id: "NOT_AN_END", rel: "FURTHERS", weight: 0.8 },
                ],
              },
              {
                name: "Dredging",
                description: "Keeping the channel deep.",
                basal_ends: [{ end_id: "ROOT_PRESERVATION", rel: "HINDERS", weight: 0.3 }],
              },
            ],
          },
        ],
      },
    },
    {
      on: "extracting concrete activities",
      say: { leaves: [{ name: "Sunday lunch with Mum" }], signal: "exit", response: "Lovely." },
    },
  ],
};

test("an empty graph is seeded from an interview, and its Branches get Leaves", () =>
  withVelmora(WORLD, async ({ page, api, model, inspect }) => {
    const button = (name) => page.getByRole("button", { name, exact: true });
    await page.goto("/");
    await page.getByLabel("Your name").fill("Ada");
    await button("Begin").click();
    await page.getByText("Continue to Velmora").waitFor();
    await page.goto("/app#explore");
    await page.getByText("Your graph is still empty.").waitFor();
    await inspect("explore-empty");

    await button("Start the interview").click();
    await page.getByText("What fills your week?").first().waitFor();
    const answer = page.getByRole("textbox", { name: "Your answer" }).first();
    await answer.fill("My mother is ill, and I run to keep my head clear.");
    await answer.press("Enter");
    await page.getByText("My mother is ill").waitFor();
    // What is still in the box is kept while the person looks elsewhere, asked about before the
    // page is left, and said before the interview ends.
    assert.equal(await asksBeforeLeaving(page), false);
    await answer.fill("I play the cello on Fridays.");
    assert.equal(await asksBeforeLeaving(page), true);
    await page.getByRole("link", { name: "Test" }).click();
    await page.getByRole("link", { name: "Explorer" }).click();
    assert.equal(await answer.inputValue(), "I play the cello on Fridays.");
    await button("I have said enough").click();

    const card = page.getByRole("region", { name: "Candidate Branch" });
    await card.getByText("Candidate 1 of 3").waitFor();
    const distilled = (await model("GET", "/calls")).filter(({ prompt }) =>
      prompt.includes("E2 SEED DISTILLATION"),
    );
    assert.match(distilled.at(-1).prompt, /I play the cello on Fridays\./);
    assert.equal(await asksBeforeLeaving(page), false);
    await inspect("explore-review");
    await button("Approve").click();
    await card.getByText("Candidate 2 of 3").waitFor();
    await button("Approve").click();
    await page.getByText("Tip: type 'approve all'").waitFor();
    await card.getByText(HOSTILE).waitFor();
    await button("Approve all").click();

    const written = page.getByRole("list", { name: "Branches written" });
    await written.getByText("Tending my mother").waitFor();
    await page.getByText("3 motivation(s) added to your graph.").waitFor();
    assert.notEqual(await page.title(), "owned");
    await inspect("explore-written");

    await button("Add what you do toward them").click();
    await page.getByText("What do you do toward it?").waitFor();
    // Stopping says first what is still in the box.
    await page.getByRole("textbox", { name: "What you do" }).fill("Sunday lunch with her.");
    await button("Stop for now").click();
    await page.getByText("Lovely.").waitFor();
    await inspect("explore-leaves");

    const { session_id } = JSON.parse(
      await page.evaluate(() => localStorage.getItem("velmora.session.individual.")),
    );
    const tree = await api("GET", `/nodes/list?session_id=${session_id}`);
    assert.deepEqual(tree.branches.map(({ name }) => name).sort(), [
      HOSTILE,
      "Keeping fit",
      "Tending my mother",
    ]);
    assert.ok(tree.projects.some(({ name }) => name === "Sunday lunch with Mum"));
    assert.equal((await api("GET", `/graph/vacuum?session_id=${session_id}`)).vacuum, false);
    assert.equal(await page.getByText("Your graph is still empty.").count(), 0);

    await button("Start the tutorial").click();
    await page.getByRole("textbox", { name: "Your answer" }).fill("Ready");
    await button("Send").first().click();
    await page.getByText("Bough 1 of 8: Vitality").first().waitFor();
    await page.getByRole("textbox", { name: "Your answer" }).fill("Sleeping eight hours");
    await button("Send").first().click();
    await page.getByText('Added the Branch "Sleeping eight hours" under Vitality.').waitFor();
    await inspect("explore-tutorial");

    // Approved again, the same Branches are named as already there, not silently dropped.
    await button("Explore again").click();
    await button("I have said enough").click();
    for (const number of [1, 2, 3]) {
      await card.getByText(`Candidate ${number} of 3`).waitFor();
      await button("Approve").click();
    }
    await page.getByText("0 motivation(s) added to your graph. Already in it").waitFor();
    await page.getByText("“Tending my mother”, “Keeping fit”", { exact: false }).waitFor();
    assert.notEqual(await page.title(), "owned");
    await inspect("explore-duplicates");
  }));

test("an organisation reviews the seeder's proposal and commits it", () =>
  withVelmora(WORLD, async ({ page, api, inspect }) => {
    const button = (name) => page.getByRole("button", { name, exact: true });
    await page.goto("/moral");
    await page.getByLabel("Contributor tag").fill("harbour");
    await page.getByLabel("Provider key").fill(KEY);
    await button("Enter").click();
    await page.getByRole("link", { name: "Explore" }).click();
    await page.getByText("Seed the organisation's graph").waitFor();

    await page.getByLabel("The institution").fill("The board that runs the port of Velmhaven.");
    await page.getByLabel("Documents (PDF or text)").setInputFiles([
      {
        name: "charter.txt",
        mimeType: "text/plain",
        buffer: Buffer.from("The board keeps the harbour safe."),
      },
      { name: "minutes.pdf", mimeType: "application/pdf", buffer: pdfOfEndlessWord() },
    ]);
    await button("Propose a graph").click();
    const proposal = page.getByRole("region", { name: "Proposal for Harbour Board" });
    await proposal.getByText("furthers Care").waitFor();
    await page
      .getByRole("status")
      .getByText('"minutes.pdf" was not read: reading it would take more than 64 MB of memory.')
      .waitFor();
    assert.equal(await proposal.getByText("Not An End").count(), 0);
    await inspect("seeder-proposal");
    await proposal.getByLabel("Name").first().fill("Pilot and tug service");
    await proposal.getByRole("button", { name: "Leave it out" }).last().click();
    await button("Commit to the graph").click();
    await page.getByText("commitment(s) written to the shared graph.").waitFor();
    await inspect("seeder-committed");

    const { session_id } = JSON.parse(
      await page.evaluate(() => localStorage.getItem("velmora.session.organization.harbour")),
    );
    const { projects } = await api("GET", `/nodes/list?session_id=${session_id}`);
    assert.deepEqual(
      projects.map(({ name }) => name),
      ["Pilot and tug service"],
    );
  }));
