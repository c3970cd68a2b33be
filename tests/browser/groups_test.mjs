// People who share one device, and an organisation that runs a group on it.
import assert from "node:assert/strict";
import { readdir } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";

import { HOSTILE, withVelmora } from "./harness.mjs";

const WORLD = {
  settings: "OPERATOR_MODE = true",
  rules: [{ on: "", say: "What does the night shift need from you?" }],
};

const DOING = "Covering the night shift at the shelter every other week";

test("personal graphs are copied and deleted, and a group lives until its deletion", () =>
  withVelmora(WORLD, async ({ page, api, home, inspect }) => {
    const press = (name, within = page) =>
      within.getByRole("button", { name, exact: true }).click();
    const region = (name) => page.getByRole("region", { name, exact: true });
    const dialog = page.getByRole("dialog");
    const member = async (contributor_tag) => {
      const body = { velmora_mode: "organization", contributor_tag };
      const { session_id } = await api("POST", "/session/create", {
        ...body,
        active_db: "~/.zeq-kg/Night_Shift.db",
      });
      return session_id;
    };

    await api("POST", "/session/create", { active_db: "~/.zeq-kg/Ann.db" });
    await api("POST", "/session/create", { active_db: `~/.zeq-kg/${HOSTILE}.db` });
    // A new graph's name takes the form that a copy gives it, its blanks made "_"; shown as markup,
    // its cell would hold no such text.
    const hostileGraph = HOSTILE.replaceAll(" ", "_");
    await page.goto("/");
    const graphs = region("Graphs on this device");
    await graphs.getByRole("cell", { name: hostileGraph, exact: true }).waitFor();
    await press("Copy Ann", graphs);
    await dialog.getByLabel("Name of the copy").fill("Ann B");
    await press("Copy", dialog);
    await graphs.getByRole("cell", { name: "Ann_B", exact: true }).waitFor();
    await press("Delete Ann", graphs);
    await inspect("identity-deletion");
    await press("Delete for good", dialog);
    await graphs.getByText("Ann was deleted").waitFor();
    const names = await graphs.locator("tbody td:first-child").allInnerTexts();
    assert.deepEqual(names, [hostileGraph, "Ann_B"]);
    await inspect("personal-graphs");

    await page.goto("/collective-login");
    const creation = region("Create a group");
    await creation.getByLabel("Group name").fill("Night Shift");
    await creation.getByLabel("Your contributor tag").fill("ann");
    await creation.getByLabel("Invite code").fill("tide-417");
    await press("Create", creation);
    const adminKey = await creation.locator("code").innerText();
    assert.match(adminKey, /^[0-9a-f]{32}$/);
    await inspect("group-created");

    const joining = region("Join a group");
    await joining.getByLabel("Group").fill("Night Shift");
    await joining.getByLabel("Your contributor tag").fill("bo");
    // A code left out is said in words, not only in the browser's tooltip.
    await press("Join", joining);
    await joining
      .getByRole("status")
      .getByText("Fill in “Invite code”, then press “Join” again.")
      .waitFor();
    await inspect("group-join-without-code");
    await joining.getByLabel("Invite code").fill("tide-417");
    assert.equal(await joining.getByText("Fill in “Invite code”").count(), 0);
    await press("Join", joining);
    await page.getByRole("link", { name: "Open the group’s graph" }).click();
    await page.getByText("Speaking as bo").waitFor();
    await page.goBack();

    for (const [tag, name] of [
      ["bo", "Night rota"],
      ["cy", `Kitchen ${HOSTILE}`],
    ]) {
      const session_id = await member(tag);
      await api("POST", "/nodes/create", { session_id, name, description: DOING });
    }
    const unlocking = region("Administer a group");
    await unlocking.getByLabel("Group").fill("Night_Shift");
    await unlocking.getByLabel("Admin key").fill(adminKey);
    await press("Unlock", unlocking);
    const members = region("Members of Night_Shift");
    await press("Remove cy", members);
    await dialog.getByLabel("Reason (optional)").fill(HOSTILE);
    await press("Remove", dialog);
    await members.getByText("removed").waitFor();
    await members.getByText(HOSTILE).waitFor();
    await inspect("group-roster");

    const rewrite = region("Rewrite a tag");
    await rewrite.getByLabel("Old tag").fill("bo");
    await rewrite.getByLabel("New tag").fill("Bo");
    await press("Rewrite the tag", rewrite);
    await members.getByRole("cell", { name: "Bo", exact: true }).waitFor();

    const invite = region("Invite code");
    await press("Renew the invite code", invite);
    assert.match(await invite.locator("code").innerText(), /^[0-9a-f]{8}$/);

    const yours = region("Your group");
    await press("Leave…", yours);
    await press("Leave the group", dialog);
    await region("Join a group").waitFor();
    const { removed_members } = await api("GET", "/org/group/Night_Shift/roster");
    assert.equal(removed_members.bo.self_removed, true);

    await press("Delete the group…", region("Delete the group"));
    await press("Delete the group", dialog);
    await page.getByText("files were archived").waitFor();
    await inspect("group-deleted");
    const archive = await readdir(join(home, ".zeq-kg", "_deleted_groups"));
    assert.ok(
      archive.some((name) => /^\d+_Night_Shift\.db$/.test(name)),
      String(archive),
    );
    assert.equal(await page.title(), "Collective · Velmora");
  }));
