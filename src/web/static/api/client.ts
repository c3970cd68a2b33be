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

/** A detail is the service's own sentence, or the list of fields that it refused. */
type Detail = string | { loc: (string | number)[]; msg: string }[];

async function failureOf(response: Response): Promise<ApiError> {
  const detail: Detail | undefined = (await response.json().catch(() => null))?.detail;
  const said = Array.isArray(detail)
    ? detail.map(({ loc, msg }) => `${loc.at(-1)}: ${msg}`).join("\n")
    : detail;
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
