/** The only code that talks to the service. Its types come from the service's description. */
import type { components, paths } from "./schema";

export type Method = "GET" | "POST" | "PATCH" | "DELETE";

/** A record of the service, by the name that its description gives it. */
export type Model<Name extends keyof components["schemas"]> = components["schemas"][Name];

/** The paths, as the description writes them, that take this method. */
export type Route<M extends Method> = {
  [P in keyof paths]: paths[P][Lowercase<M>] extends undefined ? never : P;
}[keyof paths];

type Operation<M extends Method, P extends Route<M>> = NonNullable<paths[P][Lowercase<M>]>;
type Content<Part> = Part extends { content: { "application/json": infer Json } } ? Json : never;

/** The successful answer's body. */
export type Answer<M extends Method, P extends Route<M>> =
  Operation<M, P> extends { responses: { 200: infer Success } } ? Content<Success> : never;

/** A part of a request: absent where the route has none, optional where it may be left out. */
type Slot<Key extends string, Given> = [Exclude<Given, undefined>] extends [never]
  ? { [_ in Key]?: never }
  : undefined extends Given
    ? { [_ in Key]?: Given }
    : { [_ in Key]: Given };

type Inputs<M extends Method, P extends Route<M>> = Operation<M, P>["parameters"];
type Body<M extends Method, P extends Route<M>> = Operation<M, P>["requestBody"];

/** What fills the route's {segments}, the query string, and the JSON body. */
export type Payload<M extends Method, P extends Route<M>> = Slot<"path", Inputs<M, P>["path"]> &
  Slot<"query", Inputs<M, P>["query"]> &
  Slot<
    "body",
    Content<NonNullable<Body<M, P>>> | (undefined extends Body<M, P> ? undefined : never)
  >;

/** The JSON body that the route takes. */
export type Sent<M extends Method, P extends Route<M>> = NonNullable<Payload<M, P>["body"]>;

/** The payload, left out where nothing in it is needed. */
export type PayloadArgument<M extends Method, P extends Route<M>> =
  object extends Payload<M, P> ? [payload?: Payload<M, P>] : [payload: Payload<M, P>];

/**
 * A request that failed. The message can be shown; the status is 0 when no answer came. The
 * detail is the service's own, as it was sent.
 */
export class ApiError extends Error {
  constructor(
    readonly status: number,
    message: string,
    readonly detail?: Detail,
  ) {
    super(message);
  }
}

/**
 * A failure that the page shows already, in a place of its own, so that the action that met it
 * says nothing more of it.
 */
export class ShownElsewhere extends Error {}

/** The service's own sentence, one with the rules that were broken, or the fields that it refused. */
type Detail =
  string | { message: string; errors: string[] } | { loc: (string | number)[]; msg: string }[];

function wordsOf(detail?: Detail) {
  if (Array.isArray(detail))
    return detail.map(({ loc, msg }) => `${loc.at(-1)}: ${msg}`).join("\n");
  return typeof detail === "object" ? [detail.message, ...detail.errors].join("\n\n") : detail;
}

async function failureOf(response: Response): Promise<ApiError> {
  const detail: Detail | undefined = (await response.json().catch(() => null))?.detail;
  const said = wordsOf(detail);
  if (response.status < 500) {
    return new ApiError(response.status, said ?? response.statusText, detail);
  }
  const advice = "Try again. If it keeps failing, the terminal in which Velmora runs says why.";
  const message = `${said ?? "Velmora could not finish that."}\n${advice}`;
  return new ApiError(response.status, message, detail);
}

type Listener = (line: string) => void;
const modelFailureListeners = new Set<Listener>();

/**
 * Calls `listener` with the failure line of every answer, successful or not, during which a call
 * to the language model failed, until the function that it returns is called.
 */
export function onModelFailure(listener: Listener) {
  modelFailureListeners.add(listener);
  return () => void modelFailureListeners.delete(listener);
}

/** The header is percent-encoded, so that any text fits in it. */
function modelFailureOf(response: Response) {
  const encoded = response.headers.get("X-Model-Failure");
  try {
    return encoded && decodeURIComponent(encoded);
  } catch (error) {
    if (!(error instanceof URIError)) throw error;
    return encoded;
  }
}

function address(route: string, path?: object, query?: object) {
  const filled = route.replace(/\{(\w+)\}/g, (_, name: string) =>
    encodeURIComponent(String((path as Record<string, unknown>)[name])),
  );
  const pairs = Object.entries(query ?? {}).map(([key, value]) => [key, String(value)]);
  return query ? `${filled}?${new URLSearchParams(pairs)}` : filled;
}

async function transmit(method: Method, target: string, body?: object) {
  const form = body instanceof FormData;
  const response = await fetch(target, {
    method,
    headers: body && !form ? { "Content-Type": "application/json" } : undefined,
    body: form ? body : body && JSON.stringify(body),
  }).catch(() => {
    throw new ApiError(0, "Velmora is not answering. Check that it is running, then try again.");
  });
  const modelFailure = modelFailureOf(response);
  if (modelFailure) for (const listener of modelFailureListeners) listener(modelFailure);
  if (!response.ok) throw await failureOf(response);
  return response;
}

/** A successful answer, unread. Anything else is thrown as an `ApiError`. */
export function send<M extends Method, P extends Route<M>>(
  method: M,
  route: P,
  ...[payload]: PayloadArgument<M, P>
) {
  const { path, query, body }: { path?: object; query?: object; body?: object } = payload ?? {};
  return transmit(method, address(route, path, query), body);
}

export async function request<M extends Method, P extends Route<M>>(
  method: M,
  route: P,
  ...payload: PayloadArgument<M, P>
) {
  return (await send(method, route, ...payload)).json() as Promise<Answer<M, P>>;
}

/** For a route that takes a multipart form, whose fields and files its description names. */
export async function requestForm<P extends Route<"POST">>(route: P, form: FormData) {
  return (await transmit("POST", route, form)).json() as Promise<Answer<"POST", P>>;
}

/** For the graph viewer, whose server publishes no description of its answers. */
export async function readUndescribed<Answer>(path: string) {
  return (await transmit("GET", path)).json() as Promise<Answer>;
}
