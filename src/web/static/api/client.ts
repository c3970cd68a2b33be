/** The only code that talks to the service. */

export type Method = "GET" | "POST" | "PATCH" | "DELETE";
export type Query = Record<string, string | number | boolean>;

export interface Payload {
  query?: Query;
  body?: object;
}

/** A request that failed. The message can be shown; the status is 0 when no answer came. */
export class ApiError extends Error {
  constructor(
    readonly status: number,
    message: string,
  ) {
    super(message);
  }
}

/** The service's own sentence, one with the rules that were broken, or the fields that it refused. */
type Detail =
  string | { message: string; errors: string[] } | { loc: (string | number)[]; msg: string }[];

function wordsOf(detail?: Detail) {
  if (Array.isArray(detail))
    return detail.map(({ loc, msg }) => `${loc.at(-1)}: ${msg}`).join("\n");
  return typeof detail === "object" ? [detail.message, ...detail.errors].join("\n\n") : detail;
}

async function failureOf(response: Response): Promise<ApiError> {
  const said = wordsOf((await response.json().catch(() => null))?.detail);
  if (response.status < 500) return new ApiError(response.status, said ?? response.statusText);
  return new ApiError(
    response.status,
    `${said ?? "Velmora could not finish that."}\nTry again. If it keeps failing, the terminal in which Velmora runs says why.`,
  );
}

/** A successful answer, unread. Anything else is thrown as an `ApiError`. */
export async function send(method: Method, path: string, { query, body }: Payload = {}) {
  const pairs = Object.entries(query ?? {}).map(([key, value]) => [key, String(value)]);
  const response = await fetch(query ? `${path}?${new URLSearchParams(pairs)}` : path, {
    method,
    headers: body && { "Content-Type": "application/json" },
    body: body && JSON.stringify(body),
  }).catch(() => {
    throw new ApiError(0, "Velmora is not answering. Check that it is running, then try again.");
  });
  if (!response.ok) throw await failureOf(response);
  return response;
}

export async function request<Answer>(method: Method, path: string, payload?: Payload) {
  return (await send(method, path, payload)).json() as Promise<Answer>;
}
