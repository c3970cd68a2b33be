/** Collective projects: their setup, their assessment here or elsewhere, and their decision. */
import { type Answer, type Sent, request } from "./client";
import type { Session } from "./session";

export type ProjectEntry = Answer<"GET", "/project/groups">["projects"][number];
export type ProjectState = Answer<"GET", "/project/{name}">;
export type Readiness = Answer<"POST", "/project/{name}/readiness-check">;
export type AssessmentRun = Answer<"POST", "/project/{name}/assess-all">;
export type Results = Answer<"GET", "/project/{name}/results">;
export type Setup = Answer<"GET", "/project/{name}/setup">;

/** An option as the service takes it. */
export type OptionEntry = { name: string; desc: string };

/** Each line is an option: its name, then after a colon what it means, if anything. */
export function optionsOf(lines: string): OptionEntry[] {
  return lines
    .split("\n")
    .map((line) => {
      const [name = "", ...rest] = line.split(":");
      return { name: name.trim(), desc: rest.join(":").trim() };
    })
    .filter((option) => option.name);
}

export const listProjects = async () => (await request("GET", "/project/groups")).projects;

export const createProject = (body: Sent<"POST", "/project/create">) =>
  request("POST", "/project/create", { body });

/** Every route below names the project by the key under which it is stored. */
export const projectState = (name: string) => request("GET", "/project/{name}", { path: { name } });

export const registerOptions = (name: string, options: OptionEntry[]) =>
  request("POST", "/project/{name}/options", { path: { name }, body: { options } });

export const checkReadiness = (name: string, options: OptionEntry[], situation: string) =>
  request("POST", "/project/{name}/readiness-check", {
    path: { name },
    body: { options, situation },
  });

/** Paid by the session, and minutes long. */
export const assessAll = (
  session: Session,
  name: string,
  options: OptionEntry[],
  situation: string,
) => session.post("/project/{name}/assess-all", { path: { name }, body: { options, situation } });

export const projectInvite = async (name: string) =>
  (await request("GET", "/project/{name}/invite", { path: { name } })).invite;

export const submitArtifact = (name: string, artifact: string) =>
  request("POST", "/project/{name}/participant/submit", { path: { name }, body: { artifact } });

/** The participant's side: their own graph answers the invite. */
export const answerInvite = (session: Session, invite: string) =>
  session.post("/collective/participant-assess", { body: { invite } });

export const ratify = (name: string, option_name: string, rationale: string) =>
  request("POST", "/project/{name}/decision/ratify", {
    path: { name },
    body: { option_name, rationale },
  });

export const contest = (name: string, option_name: string, contested_by: string, reason: string) =>
  request("POST", "/project/{name}/decision/contest", {
    path: { name },
    body: { option_name, contested_by, reason },
  });

export const projectResults = (name: string) =>
  request("GET", "/project/{name}/results", { path: { name } });

export const projectSetup = (name: string) =>
  request("GET", "/project/{name}/setup", { path: { name } });
