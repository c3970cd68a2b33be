import { ApiError, type Method, type Query, request, send } from "./client";

export type Track = "individual" | "organization";

/** Who is speaking, and on which track. */
export interface Identity {
  velmora_mode: Track;
  contributor_tag: string;
  is_public_authority?: boolean;
  /** The graph to work in, when it is not the track's own: a group's, for instance. */
  active_db?: string;
}

export const INDIVIDUAL: Identity = { velmora_mode: "individual", contributor_tag: "" };

interface Opening extends Identity {
  session_id: string;
  active_db: string;
  brief: string;
}

const LAST_IDENTITY = "velmora.identity";
const storageKey = (identity: Identity) =>
  `velmora.session.${identity.velmora_mode}.${identity.contributor_tag}.${identity.active_db ?? ""}`;

/** What this browser tab remembers. It is gone when the tab closes. */
export const tabMemory = {
  read: <Value>(key: string): Value | null => JSON.parse(sessionStorage.getItem(key) ?? "null"),
  write(key: string, value: unknown) {
    try {
      sessionStorage.setItem(key, JSON.stringify(value));
    } catch (error) {
      // A full store costs only the convenience, unless it leaves an older value behind.
      if (!(error instanceof DOMException)) throw error;
      sessionStorage.removeItem(key);
    }
  },
};

async function create(identity: Identity) {
  const opening = await request<Opening>("POST", "/session/create", { body: identity });
  tabMemory.write(storageKey(identity), opening);
  return opening;
}

const isExpiry = (error: unknown) =>
  error instanceof ApiError &&
  error.status === 404 &&
  error.message.startsWith("Session not found");

/**
 * A session of the service, shared by the pages of one browser tab. Its requests carry
 * `session_id`, and one that finds the session expired opens a new one and is sent again.
 */
export class Session {
  private renewal?: Promise<void>;

  private constructor(
    readonly identity: Identity,
    private opening: Opening,
  ) {}

  /** Whom this tab last opened a session for. */
  static lastIdentity(): Identity {
    return tabMemory.read<Identity>(LAST_IDENTITY) ?? INDIVIDUAL;
  }

  static forgetIdentity() {
    sessionStorage.removeItem(LAST_IDENTITY);
  }

  /** The tab's session for this identity, or a new one. Save the key first: it is read once. */
  static async open(identity: Identity, { fresh = false } = {}) {
    const known = fresh ? null : tabMemory.read<Opening>(storageKey(identity));
    const session = new Session(identity, known ?? (await create(identity)));
    tabMemory.write(LAST_IDENTITY, identity);
    return session;
  }

  get id() {
    return this.opening.session_id;
  }
  get track() {
    return this.identity.velmora_mode;
  }
  get brief() {
    return this.opening.brief;
  }
  /** The name under which the provider key is filed: the tag, or the graph file's base name. */
  get keyOwner() {
    return this.identity.contributor_tag || this.opening.active_db.replace(/^.*\/|\.db$/g, "");
  }

  /** Puts a new session in this one's place. Calls that overlap share it. */
  renew() {
    return (this.renewal ??= create(this.identity)
      .then((opening) => void (this.opening = opening))
      .finally(() => (this.renewal = undefined)));
  }

  /** For a route that takes the id in some other way than the methods below. */
  async withId<Answer>(call: (session_id: string) => Promise<Answer>) {
    const id = this.id;
    try {
      return await call(id);
    } catch (error) {
      if (!isExpiry(error)) throw error;
      if (id === this.id) await this.renew();
      return call(this.id);
    }
  }

  get<Answer>(path: string, query?: Query) {
    return this.inQuery<Answer>("GET", path, query);
  }
  post<Answer>(path: string, body?: object) {
    return this.inBody<Answer>("POST", path, body);
  }
  download(path: string) {
    return this.withId((session_id) => send("GET", path, { query: { session_id } }));
  }

  inQuery<Answer>(method: Method, path: string, query?: Query) {
    return this.withId((session_id) =>
      request<Answer>(method, path, { query: { session_id, ...query } }),
    );
  }
  inBody<Answer>(method: Method, path: string, body?: object) {
    return this.withId((session_id) =>
      request<Answer>(method, path, { body: { session_id, ...body } }),
    );
  }
}
