/** A project's briefing, its ends, and the analyses of its assessed options. */
import { type Answer, request } from "./client";
import type { OptionEntry } from "./collective";
import type { Session } from "./session";

export type ProjectEnd = Answer<"GET", "/project/{name}/ends">["ends"][number];
export type EndStatus = ProjectEnd["status"];
export type CoverageReport = Answer<"POST", "/project/{name}/coverage-gaps">;
export type AssignmentPlan = Answer<"POST", "/project/{name}/assignment-plan">;
export type RightsVerdict = Answer<"POST", "/project/{name}/rights-verdict">;

// The bodies of the briefing and of the ends name the project as well as the path does.

/** One exchange; the transcript and the count stay with the page. */
export const briefingTurn = (
  session: Session,
  name: string,
  turn: { user_input: string; context: string; turn_count: number },
) =>
  session.post("/project/{name}/briefing/turn", {
    path: { name },
    body: { project_name: name, ...turn },
  });

/** Stores the brief that the transcript and the earlier brief make together. */
export const finalizeBriefing = (session: Session, name: string, dialogue: string) =>
  session.post("/project/{name}/briefing/finalize", {
    path: { name },
    body: { project_name: name, dialogue },
  });

export const listEnds = async (name: string, status: EndStatus | "" = "") =>
  (await request("GET", "/project/{name}/ends", { path: { name }, query: { status } })).ends;

export const proposeEnd = (
  session: Session,
  name: string,
  end: { leaf_name: string; leaf_desc: string; branch_name: string; proposed_by: string },
) =>
  session.post("/project/{name}/end/propose", {
    path: { name },
    body: { project_name: name, ...end },
  });

export const ratifyEnd = (name: string, end_id: string) =>
  request("POST", "/project/{name}/end/ratify", {
    path: { name },
    body: { project_name: name, end_id },
  });

export const contestEnd = (name: string, end_id: string, contested_by: string, reason: string) =>
  request("POST", "/project/{name}/end/contest", {
    path: { name },
    body: { project_name: name, end_id, contested_by, reason },
  });

export const abstainFromEnd = (name: string, end_id: string, participant_name: string) =>
  request("POST", "/project/{name}/end/abstain", {
    path: { name },
    body: { project_name: name, end_id, participant_name },
  });

export const coverageGaps = (name: string, options: OptionEntry[]) =>
  request("POST", "/project/{name}/coverage-gaps", { path: { name }, body: { options } });

/** Paid by the session: one model call for each participant and task. */
export const assignmentPlan = (session: Session, name: string, options: OptionEntry[]) =>
  session.post("/project/{name}/assignment-plan", { path: { name }, body: { options } });

/** The session pays only for the narrative. */
export const rightsVerdict = (session: Session, name: string, option_name: string) =>
  session.post("/project/{name}/rights-verdict", { path: { name }, body: { option_name } });
