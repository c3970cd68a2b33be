/** Organisation groups. Only the answers that issue a secret hold one; show it once and drop it. */
import { request } from "./client";
import type { Session } from "./session";

/** One member's departure, as the group's record keeps it. */
export interface Removal {
  removed_at: number;
  removed_by: string;
  self_removed: boolean;
  reason: string;
}

/** The roster has two forms, and so no record of the service's description. */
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

export const listGroups = async () => (await request("GET", "/session/groups")).groups;

export const createGroup = (group_name: string, creator_tag: string, invite_code: string) =>
  request("POST", "/org/group/create", { body: { group_name, creator_tag, invite_code } });

export const joinGroup = (group_name: string, contributor_tag: string, invite_code: string) =>
  request("POST", "/org/group/{group_name}/join", {
    path: { group_name },
    body: { contributor_tag, invite_code },
  });

/** Only with the member's own session on the group's graph. */
export const leaveGroup = (group_name: string, session: Session) =>
  session.post("/org/group/{group_name}/leave", {
    path: { group_name },
    body: { contributor_tag: session.identity.contributor_tag },
  });

export const roster = async (group_name: string) =>
  (await request("GET", "/org/group/{group_name}/roster", { path: { group_name } })) as Roster;

/** What the holder of a group's admin key can do. */
export class Administration {
  private constructor(
    readonly group_name: string,
    private readonly admin_key: string,
  ) {}

  /** Refuses a wrong key before the first action. */
  static async unlock(group_name: string, admin_key: string) {
    await request("POST", "/org/group/{group_name}/verify-admin", {
      path: { group_name },
      body: { admin_key },
    });
    return new Administration(group_name, admin_key);
  }

  roster() {
    return roster(this.group_name);
  }
  removeMember(tag: string, reason: string) {
    return request("POST", "/org/group/{group_name}/members/{tag}/remove", {
      path: { group_name: this.group_name, tag },
      body: { admin_key: this.admin_key, reason },
    });
  }
  reassignTag(old_tag: string, new_tag: string) {
    return request("POST", "/org/group/{group_name}/reassign-tag", {
      path: { group_name: this.group_name },
      body: { admin_key: this.admin_key, old_tag, new_tag },
    });
  }
  async rotateInvite() {
    const answer = await request("POST", "/org/group/{group_name}/rotate-invite", {
      path: { group_name: this.group_name },
      body: { admin_key: this.admin_key },
    });
    return answer.invite_code;
  }
  deleteGroup() {
    return request("DELETE", "/org/group/{group_name}", {
      path: { group_name: this.group_name },
      body: { admin_key: this.admin_key },
    });
  }
}
