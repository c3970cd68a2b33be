/** Organisation groups. Only the answers that issue a secret hold one; show it once and drop it. */
import { request } from "./client";
import type { Session } from "./session";

export interface Listed {
  group: string;
  contributors: string[];
}

export interface Removal {
  removed_at: number;
  removed_by: string;
  self_removed: boolean;
  reason: string;
}

export type Roster =
  | {
      group_name: string;
      admin_tag: string;
      contributors: string[];
      removed_members: Record<string, Removal>;
      status?: undefined;
    }
  | { group_name: string; status: "deleted"; deleted_at: number | null };

/** The graph that a group works in, as a session names it. */
export const groupGraph = (group_name: string) => `~/.zeq-kg/${group_name}.db`;

const at = (group_name: string, action = "") =>
  `/org/group/${encodeURIComponent(group_name)}${action && `/${action}`}`;

export const listGroups = async () =>
  (await request<{ groups: Listed[] }>("GET", "/session/groups")).groups;

export const createGroup = (group_name: string, creator_tag: string, invite_code: string) =>
  request<{ group_name: string; admin_key: string }>("POST", "/org/group/create", {
    body: { group_name, creator_tag, invite_code },
  });

export const joinGroup = (group_name: string, contributor_tag: string, invite_code: string) =>
  request<{ group_name: string }>("POST", at(group_name, "join"), {
    body: { contributor_tag, invite_code },
  });

/** Only with the member's own session on the group's graph. */
export const leaveGroup = (group_name: string, session: Session) =>
  session.withId((session_id) =>
    request("POST", at(group_name, "leave"), {
      body: { contributor_tag: session.identity.contributor_tag, session_id },
    }),
  );

export const roster = (group_name: string) => request<Roster>("GET", at(group_name, "roster"));

/** What the holder of a group's admin key can do. */
export class Administration {
  constructor(
    readonly group_name: string,
    private readonly admin_key: string,
  ) {}

  static async unlock(group_name: string, admin_key: string) {
    await request("POST", at(group_name, "verify-admin"), { body: { admin_key } });
    return new Administration(group_name, admin_key);
  }

  roster() {
    return roster(this.group_name);
  }
  removeMember(tag: string, reason: string) {
    const path = at(this.group_name, `members/${encodeURIComponent(tag)}/remove`);
    return request("POST", path, { body: { admin_key: this.admin_key, reason } });
  }
  reassignTag(old_tag: string, new_tag: string) {
    return request<{ old_tag: string; new_tag: string }>(
      "POST",
      at(this.group_name, "reassign-tag"),
      { body: { admin_key: this.admin_key, old_tag, new_tag } },
    );
  }
  async rotateInvite() {
    const path = at(this.group_name, "rotate-invite");
    const answer = await request<{ invite_code: string }>("POST", path, {
      body: { admin_key: this.admin_key },
    });
    return answer.invite_code;
  }
  deleteGroup() {
    return request<{ files_archived: number }>("DELETE", at(this.group_name), {
      body: { admin_key: this.admin_key },
    });
  }
}
