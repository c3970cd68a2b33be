import {
  type Answer,
  ApiError,
  type Method,
  type Payload,
  type PayloadArgument,
  type Route,
  type Sent,
  ShownElsewhere,
  request,
  send,
} from "./client";

export type Track = "individual" | "organization";

/** Who is speaking, on which track, and in which graph when it is not the track's own. */
export type Identity = Pick<Sent<"POST", "/session/create">, "is_public_authority" | "active_db"> &
  Required<Pick<Sent<"POST", "/session/create">, "contributor_tag">> & { velmora_mode: Track };

export const INDIVIDUAL: Identity = { velmora_mode: "individual", contributor_tag: "" };

type Opening = Answer<"POST", "/session/create">;

const LAST_IDENTITY = "velmora.identity";
const LEFT_DEMONSTRATION = "velmora.demonstration.left";
/** Sent on the window when this tab speaks as someone else. */
export const IDENTITY_CHANGED = "velmora-identity";

/** A demonstration that this tab stepped into is the only individual session with a tag. */
export const isDemonstration = ({ velmora_mode, contributor_tag }: Identity) =>
  velmora_mode === "individual" && contributor_tag !== "";

/** Makes `identity` this tab's, and notes it when that ends a demonstration. */
function becomeTabs(identity: Identity | null) {
  const before = Session.lastIdentity();
  const same = identity && storageKey(identity) === storageKey(before);
  if (isDemonstration(before) && !same) tabMemory.write(LEFT_DEMONSTRATION, true);
  if (identity) tabMemory.write(LAST_IDENTITY, identity);
  else tabMemory.remove(LAST_IDENTITY);
  dispatchEvent(new Event(IDENTITY_CHANGED));
}

/** Whether this tab has left a demonstration since it was last asked; asking forgets it. */
export function leftDemonstration() {
  const left = tabMemory.read<boolean>(LEFT_DEMONSTRATION) ?? false;
  tabMemory.remove(LEFT_DEMONSTRATION);
  return left;
}
const storageKey = ({ velmora_mode, contributor_tag, active_db }: Identity) =>
  `velmora.session.${velmora_mode}.${contributor_tag}${active_db ? `.${active_db}` : ""}`;

function memoryOf(storage: () => Storage) {
  return {
    read: <Value>(key: string): Value | null => JSON.parse(storage().getItem(key) ?? "null"),
    write(key: string, value: unknown) {
      try {
        storage().setItem(key, JSON.stringify(value));
      } catch (error) {
        // A full store costs only the convenience, unless it leaves an older value behind.
        if (!(error instanceof DOMException)) throw error;
        storage().removeItem(key);
      }
    },
    remove: (key: string) => storage().removeItem(key),
  };
}

/** What this browser tab remembers. It is gone when the tab closes. */
export const tabMemory = memoryOf(() => sessionStorage);

/**
 * What this browser remembers while the service runs: the sessions under way and their
 * conversations, so that a page opened again goes on where it was. The service tells when a
 * session is gone, and only then is another opened.
 */
export const browserMemory = {
  ...memoryOf(() => localStorage),
  /** Everything of Velmora's, as when the graph it belonged to is deleted. */
  forgetAll() {
    const ours = Object.keys(localStorage).filter((key) => key.startsWith("velmora."));
    for (const key of ours) localStorage.removeItem(key);
  },
};

/** What a session that the service opened in some other way lacks of an ordinary opening. */
const openingOf = (
  opening: Pick<Opening, "session_id" | "velmora_mode" | "contributor_tag" | "active_db">,
): Opening => ({
  is_public_authority: false,
  brief: "",
  suggestion: "",
  first_login: false,
  ...opening,
});

/** A demonstration goes on in a new copy of its graph: its tag names no graph of its own. */
async function create(identity: Identity) {
  const opening = isDemonstration(identity)
    ? openingOf(await request("POST", "/demo/session"))
    : await request("POST", "/session/create", { body: identity });
  browserMemory.write(storageKey(identity), opening);
  return opening;
}

/** How the service answers a request whose session it no longer has. */
const hasExpired = (error: unknown, session_id: string) =>
  error instanceof ApiError &&
  error.status === 404 &&
  error.detail === `Session not found: ${session_id}`;

type Rest<Fields> = Omit<Fields, "session_id">;
/** The payload of a route that takes the id in its query string, without the id. */
type InQuery<M extends Method, P extends Route<M>> = Omit<Payload<M, P>, "query"> & {
  query?: Rest<NonNullable<Payload<M, P>["query"]>>;
};
/** The payload of a route that takes the id in its body, without the id. */
type InBody<M extends Method, P extends Route<M>> = Omit<Payload<M, P>, "body"> & {
  body?: Rest<NonNullable<Payload<M, P>["body"]>>;
};
/** Needed only for a route with {segments}. */
type Argument<Given> = object extends Given ? [payload?: Given] : [payload: Given];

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
    becomeTabs(null);
  }

  /** Back to the person's own graph, for a page that opens again and then says so. */
  static leaveDemonstration() {
    tabMemory.remove(LAST_IDENTITY);
    tabMemory.write(LEFT_DEMONSTRATION, true);
  }

  /** Whom this tab's individual pages speak for: the demonstration it is in, else the person. */
  static individualIdentity(): Identity {
    const last = Session.lastIdentity();
    return isDemonstration(last) ? last : INDIVIDUAL;
  }

  /**
   * The browser's session for this identity, or a new one. Save the key first: it is read once.
   * One opened `inPassing` is not the one that this tab's other pages go on with.
   */
  static async open(identity: Identity, { fresh = false, inPassing = false } = {}) {
    const known = fresh ? null : browserMemory.read<Opening>(storageKey(identity));
    const session = new Session(identity, known ?? (await create(identity)));
    if (!inPassing) becomeTabs(identity);
    return session;
  }

  /** Makes a session that the service opened in some other way, as for a demonstration, this tab's. */
  static adopt(
    identity: Identity,
    opening: Pick<Opening, "session_id" | "velmora_mode" | "contributor_tag" | "active_db">,
  ) {
    const known = openingOf(opening);
    browserMemory.write(storageKey(identity), known);
    becomeTabs(identity);
    return new Session(identity, known);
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
  /** The path of the graph's database file. */
  get graphFile() {
    return this.opening.active_db;
  }
  /**
   * The name under which the provider key is filed, as the service names it: a contributor's tag
   * on the organisation's track, else the graph file's base name (a demonstration's stands for
   * the person who watches it).
   */
  get keyOwner() {
    const { velmora_mode, contributor_tag } = this.identity;
    if (velmora_mode === "organization" && contributor_tag) return contributor_tag;
    return this.opening.active_db.replace(/^.*\/|\.db$/g, "");
  }

  /** Ends the session at the service, and forgets it here. One that is gone already is no fault. */
  async close() {
    browserMemory.remove(storageKey(this.identity));
    await request("DELETE", "/session/{session_id}", { path: { session_id: this.id } }).catch(
      (error: unknown) => {
        if (!(error instanceof ApiError && error.status === 404)) throw error;
      },
    );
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
      if (!hasExpired(error, id)) throw error;
      if (id === this.id) await this.renew();
      return call(this.id);
    }
  }

  get<P extends Route<"GET">>(route: P, ...payload: Argument<InQuery<"GET", P>>) {
    return this.inQuery("GET", route, ...payload);
  }
  post<P extends Route<"POST">>(route: P, ...payload: Argument<InBody<"POST", P>>) {
    return this.inBody("POST", route, ...payload);
  }
  download<P extends Route<"GET">>(route: P) {
    return this.withId((session_id) => send("GET", route, ...carrying({ query: { session_id } })));
  }

  inQuery<M extends Method, P extends Route<M>>(
    method: M,
    route: P,
    ...[payload]: Argument<InQuery<M, P>>
  ) {
    return this.sendWithId("query", method, route, payload);
  }
  inBody<M extends Method, P extends Route<M>>(
    method: M,
    route: P,
    ...[payload]: Argument<InBody<M, P>>
  ) {
    return this.sendWithId("body", method, route, payload);
  }

  private sendWithId<M extends Method, P extends Route<M>>(
    place: "query" | "body",
    method: M,
    route: P,
    payload: { query?: object; body?: object } = {},
  ) {
    return this.withId((session_id) => {
      const whole = { ...payload, [place]: { session_id, ...payload[place] } };
      return request(method, route, ...carrying<M, P>(whole));
    });
  }
}

/**
 * What a session holds and a new one does not, as after the service was restarted: whether an
 * earlier session of this browser held some of what `kind` names while this one holds none.
 */
export function heldByAnEarlierSession(session: Session, kind: string, holds: boolean) {
  const key = `velmora.held.${kind}.${session.track}.${session.identity.contributor_tag}`;
  const holder = browserMemory.read<string>(key);
  if (holds) browserMemory.write(key, session.id);
  return !holds && holder !== null && holder !== session.id;
}

/**
 * Thrown where a call met a new session in the place of the one that held what it needed. The page
 * says so in a place of its own, so the action that made the call says nothing more.
 */
export class HeldStateLost extends ShownElsewhere {}

/**
 * Runs `call`, which needs what `kind` names. When a new session has taken the place of the one
 * that held it, before or during the call, `onLost` is told and the call fails as lost, whatever
 * the service answered the new session.
 */
export async function needingHeld<Answer>(
  session: Session,
  kind: string,
  onLost: () => void,
  call: () => Promise<Answer>,
) {
  const lost = () => heldByAnEarlierSession(session, kind, false);
  const loss = () => (onLost(), new HeldStateLost());
  const answer = await call().catch((error: unknown) => {
    throw lost() ? loss() : error;
  });
  if (lost()) throw loss();
  return answer;
}

/** Forgets that this session held what `kind` names, as when the person cleared it. */
export function letGo(session: Session, kind: string) {
  browserMemory.remove(`velmora.held.${kind}.${session.track}.${session.identity.contributor_tag}`);
}

/** With the id in its place, the payload is whole; no type says so for every route at once. */
const carrying = <M extends Method, P extends Route<M>>(payload: object) =>
  [payload] as PayloadArgument<M, P>;
