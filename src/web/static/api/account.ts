/** The person's name, key, calibration and files. */
import { type Answer, ApiError, ShownElsewhere, request } from "./client";
import type { Session } from "./session";

/** Before setup, `name` is the name under which to file the key. */
export const setupStatus = () => request("GET", "/user/setup-status");
export const completeSetup = (name: string) => request("POST", "/user/setup", { body: { name } });
export const rename = (name: string) => request("POST", "/user/name", { body: { name } });

export interface Provider {
  id: "claude" | "openai" | "deepseek" | "gemini";
  name: string;
  /** The default first. */
  models: string[];
}

const PROVIDERS: Provider[] = [
  { id: "claude", name: "Anthropic", models: ["claude-opus-5", "claude-sonnet-5"] },
  { id: "openai", name: "OpenAI", models: ["gpt-5.6-sol", "gpt-5.6-terra"] },
  { id: "deepseek", name: "DeepSeek", models: ["deepseek-v4-pro", "deepseek-v4-flash"] },
  { id: "gemini", name: "Google", models: [] },
];

/** The first whose prefix fits a key says where the service sends it. */
const KEY_PREFIXES: { prefix: string; goes: Provider["id"] | "nowhere" }[] = [
  { prefix: "sk-ant-", goes: "claude" },
  { prefix: "sk-proj-", goes: "openai" },
  // OpenAI's other kinds of key, which the service refuses rather than pass to DeepSeek.
  { prefix: "sk-svcacct-", goes: "nowhere" },
  { prefix: "sk-admin-", goes: "nowhere" },
  { prefix: "sk-None-", goes: "nowhere" },
  { prefix: "sk-", goes: "deepseek" },
  { prefix: "", goes: "gemini" },
];

/** Held by OpenAI's older keys, which begin as DeepSeek's do. */
const OPENAI_MARKER = "T3BlbkFJ";

/** Where the service sends a key: "nowhere" for one that it refuses, nothing for no key at all. */
export function destinationOfKey(key: string): Provider | "nowhere" | undefined {
  const trimmed = key.trim();
  if (!trimmed) return undefined;
  const { goes } = KEY_PREFIXES.find(({ prefix }) => trimmed.startsWith(prefix))!;
  if (goes === "nowhere" || (goes === "deepseek" && trimmed.includes(OPENAI_MARKER))) {
    return "nowhere";
  }
  return PROVIDERS.find(({ id }) => id === goes);
}

export const providerOfKey = (key: string) => {
  const destination = destinationOfKey(key);
  return destination === "nowhere" ? undefined : destination;
};

export interface KeyStatus {
  hasKey: boolean;
  /** None, with `hasKey`, when the installation pays. */
  provider?: Provider;
  model: string;
}

export async function keyStatus(owner: string): Promise<KeyStatus> {
  const answer = await request("GET", "/user/apikey/status", { query: { owner } });
  const provider = PROVIDERS.find(({ id }) => id === answer.provider);
  return { hasKey: answer.has_key, provider, model: provider ? modelNamed(answer, provider) : "" };
}

/** The model that a record names for the provider, in its field for that provider. */
const modelNamed = (record: Partial<Record<`${string}_model`, string>>, { id }: Provider) =>
  record[`${id}_model`] ?? "";

export interface KeyChoice {
  key: string;
  /** One that the key's provider does not have means its default. */
  model: string;
}

export function modelOf({ key, model }: KeyChoice) {
  const models = providerOfKey(key)?.models ?? [];
  return models.includes(model) ? model : (models[0] ?? "");
}

/**
 * Whether a contributor's sessions on the organisation's graph have a key to pay with: their own,
 * or, on one person's machine, the key that the device's person saved.
 */
export const contributorHasKey = async (owner: string) =>
  (await request("GET", "/user/apikey/status", { query: { owner, contributor: true } })).has_key;

/** Only sessions opened afterwards use the key. One that the provider refuses is thrown. */
export async function saveKey(owner: string, choice: KeyChoice) {
  const provider = providerOfKey(choice.key);
  const model = provider ? { [`${provider.id}_model`]: modelOf(choice) } : {};
  const answer = await request("POST", "/user/apikey/save", {
    body: { owner, api_key: choice.key, ...model },
  }).catch((error: unknown) => {
    // The key's field says why the service takes no such key.
    const refused = error instanceof ApiError && error.status === 400;
    throw refused && destinationOfKey(choice.key) === "nowhere" ? new ShownElsewhere() : error;
  });
  if (answer.ok) return;
  const vendor = provider?.name ?? "The provider";
  const reason = answer.reason?.trim() ?? "";
  const said = reason ? ` ${vendor} said: “${reason}${/[.!?]$/.test(reason) ? "" : "."}”` : "";
  throw new Error(
    `A trial call to ${vendor} with this key failed, so the key was not saved.${said} ` +
      "Check that the key is complete and that its account has credit.",
  );
}

export type CalibrationStatus = Answer<"GET", "/calibration/status">;
export type CalibrationRun = Answer<"POST", "/calibration/run">;

export const calibrationStatus = (session: Session) => session.get("/calibration/status");
export const runCalibration = (session: Session) =>
  session.post("/calibration/run", { body: { cases: [] } });

const contentOf = async (session: Session, route: "/reflect/context" | "/ledger") =>
  (await session.get(route)).content;

export const readContext = (session: Session) => contentOf(session, "/reflect/context");
export const saveContext = (session: Session, content: string) =>
  session.post("/reflect/context", { body: { content } });
export const readLedger = (session: Session) => contentOf(session, "/ledger");
export const addToLedger = (session: Session, entry_text: string) =>
  session.post("/ledger/save", { body: { entry_text } });

export async function fetchBackup(session: Session) {
  const response = await session.download("/graph/backup");
  const disposition = response.headers.get("Content-Disposition") ?? "";
  const name = disposition.match(/(?:filename="|utf-8'')([^"]+)/)?.[1] ?? "backup.db";
  return new File([await response.blob()], decodeURIComponent(name));
}

export const deleteGraph = (session: Session) => session.inQuery("DELETE", "/graph/data");
