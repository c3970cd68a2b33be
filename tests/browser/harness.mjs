// The real service in an empty home, the scripted provider, and Chromium in front of them.
//
// VELMORA_PROGRAMS names the folder of the programs (build/dev/bin by default), CHROMIUM the
// browser, and VELMORA_SCREENSHOTS a folder in which `inspect` leaves what it saw.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { once } from "node:events";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const library = createRequire(new URL("../../src/web/static/", import.meta.url));
const { chromium } = library("playwright-core");
const axe = library("axe-core");

export const PROGRAMS =
  process.env.VELMORA_PROGRAMS ?? fileURLToPath(new URL("../../build/dev/bin", import.meta.url));

/**
 * What a program under test is given: a home of its own, and the sanitizers' options, so that a
 * sanitized build of it reports to the same files as the other tests, with the same suppressions.
 */
export function programEnvironment(home) {
  const env = { HOME: home, PATH: process.env.PATH };
  for (const name of ["ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "LSAN_OPTIONS"]) {
    if (process.env[name] !== undefined) env[name] = process.env[name];
  }
  return env;
}

/** Selects the one wire that has no pacing. */
export const KEY = "sk-proj-a-key-for-tests";
export const HOSTILE = `<img src=x onerror="document.title='owned'">`;

const VIEWS = [
  { name: "narrow-dark", width: 390, height: 844, colorScheme: "dark" },
  { name: "narrow-light", width: 390, height: 844, colorScheme: "light" },
  { name: "wide-dark", width: 1200, height: 900, colorScheme: "dark" },
  { name: "wide-light", width: 1200, height: 900, colorScheme: "light" },
];

/** What a person does and sees on a page. */
export const press = (page, name) => page.getByRole("button", { name, exact: true }).click();
export const sees = (within, text) => within.getByText(text).first().waitFor();
export const messageBox = (page) => page.getByRole("textbox", { name: "Your message" });

/**
 * Whether the page would ask before it is left, as it must while a box holds unsent words. It
 * asks once the page has drawn what was typed, when its effects have run.
 */
export const asksBeforeLeaving = (page) =>
  page.evaluate(async () => {
    await new Promise((drawn) => requestAnimationFrame(() => setTimeout(drawn)));
    const leaving = new Event("beforeunload", { cancelable: true });
    dispatchEvent(leaving);
    return leaving.defaultPrevented;
  });

/** Whether a block laid out for a terminal keeps its lines whole, and scrolls sideways to them. */
export const isWholeAndScrolls = (block) =>
  block.evaluate(
    (pre) =>
      getComputedStyle(pre).whiteSpace === "pre" &&
      ["auto", "scroll"].includes(getComputedStyle(pre).overflowX) &&
      pre.scrollWidth > pre.clientWidth,
  );

/** Sends each message in the dialogue, and waits for each answer. */
export async function say(page, ...messages) {
  const answers = page.getByRole("article", { name: "Velmora" });
  for (const message of messages) {
    await messageBox(page).fill(message);
    const before = await answers.count();
    await messageBox(page).press("Enter");
    await answers.nth(before).waitFor();
  }
}

/** Starts a program, and gives its output up to the first match of `ready`. */
function start(cleanUp, program, args, env, ready) {
  const child = spawn(join(PROGRAMS, program), args, { env });
  const closed = once(child, "close");
  cleanUp(() => (child.kill(), closed));
  return new Promise((resolve, reject) => {
    let output = "";
    const gather = (bytes) => ready.test((output += bytes)) && resolve(output);
    child.stdout.on("data", gather);
    child.stderr.on("data", gather);
    closed.then(() => reject(new Error(`${program} ended:\n${output}`)), reject);
  });
}

async function call(method, url, body) {
  const response = await fetch(url, {
    method,
    headers: { "Content-Type": "application/json" },
    body: body && JSON.stringify(body),
  });
  const text = await response.text();
  assert.ok(response.ok, `${method} ${url}: ${response.status} ${text}`);
  return text && JSON.parse(text);
}

async function startPrograms(cleanUp, rules, settings) {
  const home = await mkdtemp(join(tmpdir(), "velmora-browser-"));
  cleanUp(() => rm(home, { recursive: true, force: true }));
  const script = join(home, "script.json");
  await writeFile(script, JSON.stringify(rules));

  const env = programEnvironment(home);
  const args = [script, "--settings", settings];
  const announced = await start(cleanUp, "scripted_provider", args, env, /^# .*\n/m);
  for (const [, name, value] of announced.matchAll(/^export (\w+)=(.*)$/gm)) env[name] = value;
  const address = /(http:\/\/127\.0\.0\.1:\d+)\D/;
  const booted = await start(cleanUp, "velmora_api", ["--port", "0"], env, address);
  return { home, provider: announced.match(address)[1], url: booted.match(address)[1] };
}

async function openPage(cleanUp, baseURL) {
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? String(execFileSync("which", ["chromium"])).trim(),
  });
  cleanUp(() => browser.close());
  const context = await browser.newContext({ baseURL, reducedMotion: "reduce" });
  context.setDefaultTimeout(60_000);
  return context.newPage();
}

/**
 * Marks each control that a pointer could use with the number of its tab stop, and returns how
 * many stops there are. A group of radio buttons is one stop; an open modal dialog holds them all.
 * Each also keeps how it and its frame look without focus, so that a ring on either shows.
 */
function markControls() {
  const looks = (control) =>
    [control, control.parentElement, control.parentElement?.parentElement]
      .filter(Boolean)
      .map((element) => {
        const style = getComputedStyle(element);
        return [style.outline, style.boxShadow, style.borderColor, style.backgroundColor].join();
      })
      .join("|");
  const scope = [...document.querySelectorAll("dialog[open]")].pop() ?? document;
  const selector =
    "a[href], button, input:not([type=hidden]), select, textarea, summary, [tabindex]";
  const usable = (control) =>
    !control.disabled &&
    control.tabIndex >= 0 &&
    control.checkVisibility({ visibilityProperty: true }) &&
    !control.closest("[inert], [aria-hidden=true]");
  for (const marked of document.querySelectorAll("[data-stop]")) delete marked.dataset.stop;
  const stops = new Map();
  for (const control of scope.querySelectorAll(selector)) {
    if (!usable(control)) continue;
    const key = control.type === "radio" && control.name ? `radio ${control.name}` : stops.size;
    if (!stops.has(key)) stops.set(key, stops.size);
    control.dataset.stop = stops.get(key);
    control.dataset.unfocused = looks(control);
  }
  window.looksOfControl = looks;
  return stops.size;
}

/** Where focus is after a Tab: its stop, and whether a person can see it there. */
function describeFocus() {
  const focused = document.activeElement;
  if (!focused || focused === document.body) return null;
  const ringed = window.looksOfControl(focused) !== focused.dataset.unfocused;
  return { stop: focused.dataset.stop ?? null, ringed, html: focused.outerHTML.slice(0, 120) };
}

/** Tab reaches every control, in a loop that never sticks, and each shows that it has focus. */
async function checkKeyboard(page, where) {
  const before = await page.evaluateHandle(() => document.activeElement);
  await page.evaluate(() => document.activeElement?.blur());
  const stops = await page.evaluate(markControls);
  const reached = new Set();
  const unringed = new Set();
  for (let press = 0; press < 2 * stops + 20 && reached.size < stops; press++) {
    await page.keyboard.press("Tab");
    const focus = await page.evaluate(describeFocus);
    if (focus?.stop == null) continue;
    reached.add(focus.stop);
    if (!focus.ringed) unringed.add(focus.html);
  }
  const missed = await page.evaluate(
    (reached) =>
      [...document.querySelectorAll("[data-stop]")]
        .filter((control) => !reached.includes(control.dataset.stop))
        .map((control) => control.outerHTML.slice(0, 120)),
    [...reached],
  );
  assert.deepEqual(missed, [], `${where}: controls that Tab never reaches`);
  assert.deepEqual([...unringed], [], `${where}: controls that hide their focus`);
  await before.evaluate((element) => element?.focus?.({ preventScroll: true }));
}

/**
 * Checks the page wide and narrow, light and dark: nothing serious from axe, nothing cut off, and
 * every control within reach of the keyboard.
 */
export async function inspect(page, name) {
  await page.evaluate(axe.source);
  for (const { name: view, colorScheme, ...size } of VIEWS) {
    await page.setViewportSize(size);
    await page.emulateMedia({ colorScheme });
    await page.evaluate(() => document.fonts.ready);
    if (process.env.VELMORA_SCREENSHOTS) {
      await page.screenshot({ path: join(process.env.VELMORA_SCREENSHOTS, `${name}-${view}.png`) });
    }
    const { violations } = await page.evaluate(() => axe.run({ preload: false }));
    const serious = violations
      .filter(({ impact }) => impact === "serious" || impact === "critical")
      .map(({ id, nodes }) => `${id}: ${nodes[0].html}`);
    assert.deepEqual(serious, [], `${name}, ${view}`);
    const width = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(width <= size.width, `${name}, ${view}: ${width} px wide`);
    if (colorScheme === "light") await checkKeyboard(page, `${name}, ${view}`);
  }
}

/**
 * Runs `journey` in a world of its own. It fails on any error in the browser's console, except
 * for the answers whose statuses are listed in `refusals`.
 */
export async function withVelmora({ rules = [], settings = "", refusals = [] }, journey) {
  const steps = [];
  const cleanUp = (step) => steps.unshift(step);
  try {
    const { home, provider, url } = await startPrograms(cleanUp, rules, settings);
    const page = await openPage(cleanUp, url);
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    page.on("console", (message) => message.type() === "error" && errors.push(message.text()));

    await journey({
      page,
      home,
      inspect: (name) => inspect(page, name),
      /** Asks the service, past the page. */
      api: (method, path, body) => call(method, url + path, body),
      /** Asks the provider: POST /rules, POST /release, GET /calls. */
      model: (method, path, body) => call(method, provider + path, body),
    }).catch(async (failure) => {
      console.error(`The page read:\n${await page.innerText("body")}\n${errors.join("\n")}`);
      throw failure;
    });
    const expected = (error) => refusals.some((status) => error.includes(`status of ${status}`));
    assert.deepEqual(
      errors.filter((error) => !expected(error)),
      [],
    );
  } finally {
    for (const step of steps) await step();
  }
}

/** The names of the eight Boughs, as their ids end. */
export const BOUGHS = [
  "VITALITY",
  "POLITEIA",
  "CHARACTER",
  "DIALECTIC",
  "CARE",
  "MASTERY",
  "AESTHETICS",
  "UNDERSTANDING",
];

/** A graph of the person's own in the data directory, with a Leaf for each of those Boughs. */
export async function person(api, home, name, boughs) {
  const active_db = join(home, ".zeq-kg", `${name}.db`);
  const { session_id } = await api("POST", "/session/create", { active_db });
  for (const bough of boughs) {
    await api("POST", "/nodes/create", {
      session_id,
      name: `${name} tends ${bough.toLowerCase()}`,
      description: `Walking along the river with my father on Saturdays for ${bough.toLowerCase()}`,
      basal_connections: [`BOUGH_${bough}`],
    });
  }
}
