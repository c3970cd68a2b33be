/** Seeding a graph from conversation: the Explorer, the tutorial, the leaf interview, the seeder. */
import { type Answer, type Model, type Sent, requestForm } from "./client";
import type { Session } from "./session";

export type ExploreTurn = Answer<"POST", "/explore/turn">;
export type Candidate = NonNullable<ExploreTurn["e2_candidate"]>;
export type BranchDetail = Model<"BranchDetail">;
export type TutorialTurn = Answer<"POST", "/tutorial/turn">;
export type LeafTurn = Answer<"POST", "/explore/leaves/turn">;
/** The seeder's answer, as the seed commit takes it back. */
export type Proposal = Sent<"POST", "/seed/commit">["seeding"];

export const startExplorer = (session: Session, depth_level: number) =>
  session.post("/explore/start", { body: { depth_level } });

export const exploreTurn = (session: Session, input: string) =>
  session.post("/explore/turn", { body: { input } });

export const startTutorial = (session: Session, demo_mode: boolean) =>
  session.post("/tutorial/start", { body: { demo_mode } });

export const tutorialTurn = (session: Session, input: string) =>
  session.post("/tutorial/turn", { body: { input } });

export const startLeafInterview = (session: Session, branch_ids: string[] = []) =>
  session.post("/explore/leaves/start", { body: { branch_ids } });

export const leafTurn = (session: Session, input: string, force_exit = false) =>
  session.post("/explore/leaves/turn", { body: { input, force_exit } });

export const isVacuum = async (session: Session) => (await session.get("/graph/vacuum")).vacuum;

export const generateSeed = (
  session: Session,
  description: string,
  search: boolean,
  files: File[],
) =>
  session.withId((session_id) => {
    const form = new FormData();
    form.set("session_id", session_id);
    form.set("description", description);
    form.set("search", String(search));
    for (const file of files) form.append("files", file, file.name);
    return requestForm("/seed/generate", form);
  });

export const commitSeed = (session: Session, seeding: Proposal) =>
  session.post("/seed/commit", { body: { seeding } });
