// Usage: node routes_reached.mjs PROGRAM
// Fails for each route of the description that PROGRAM (velmora_api) publishes which no page calls
// and which docs/architecture.md does not name as called by programs only, and for each route that
// the list names although a page calls it or the service no longer has it.
//
// The pages reach the service only through the functions of api/client.ts and api/session.ts, whose
// route argument is typed by the description. So the type checker tells, at every call, which
// routes and methods it can send, even where the route comes from a variable or a table.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const pages = fileURLToPath(new URL("../../src/web/static/", import.meta.url));
const architecture = fileURLToPath(new URL("../../docs/architecture.md", import.meta.url));
const ts = createRequire(pages)("typescript");

/** The functions that send a request, and the method of those whose name implies it. */
const CLIENT = [`${pages}api/client.ts`, `${pages}api/session.ts`];
const IMPLIED = { get: "GET", download: "GET", post: "POST", requestForm: "POST" };

function published(program) {
  const description = JSON.parse(
    execFileSync(program, ["--openapi"], { encoding: "utf8", maxBuffer: 2 ** 26 }),
  );
  return Object.entries(description.paths).flatMap(([path, operations]) =>
    Object.keys(operations).map((method) => `${method.toUpperCase()} ${path}`),
  );
}

function program() {
  const host = { ...ts.sys, onUnRecoverableConfigFileDiagnostic: () => {} };
  const config = ts.getParsedCommandLineOfConfigFile(`${pages}tsconfig.json`, {}, host);
  return ts.createProgram(config.fileNames, config.options);
}

const textsOf = (type) =>
  (type.isUnion() ? type.types : [type])
    .filter((each) => each.isStringLiteral())
    .map((each) => each.value);

/** "METHOD /path" for each route that the call can send; nothing for a call that sends none. */
function routesOf(call, checker) {
  const signature = checker.getResolvedSignature(call);
  const declaration = signature?.declaration;
  const file = declaration?.getSourceFile().fileName;
  if (!CLIENT.includes(file)) return [];
  const names = signature.parameters.map((parameter) => parameter.name);
  const route = call.arguments[names.indexOf("route")];
  // Within the client itself, a route that is passed on is counted where it was written.
  if (!route || (CLIENT.includes(call.getSourceFile().fileName) && !ts.isStringLiteral(route))) {
    return [];
  }
  const method = call.arguments[names.indexOf("method")];
  const implied = IMPLIED[declaration.name?.getText()];
  const methods = implied ? [implied] : method ? textsOf(checker.getTypeAtLocation(method)) : [];
  const paths = textsOf(checker.getTypeAtLocation(route));
  if (!methods.length || !paths.length) {
    throw new Error(`Cannot tell which route this sends: ${call.getText()}`);
  }
  return methods.flatMap((each) => paths.map((path) => `${each} ${path}`));
}

function calledByPages() {
  const sources = program();
  const checker = sources.getTypeChecker();
  const called = new Set();
  const visit = (node) => {
    if (ts.isCallExpression(node)) for (const route of routesOf(node, checker)) called.add(route);
    ts.forEachChild(node, visit);
  };
  for (const file of sources.getSourceFiles()) {
    if (file.fileName.startsWith(pages) && !file.fileName.includes("/node_modules/")) visit(file);
  }
  return called;
}

/** The rows of the table under the heading "Routes that only programs call". */
function programsOnly() {
  const text = readFileSync(architecture, "utf8");
  const section = text
    .split(/^## /m)
    .find((part) => part.startsWith("Routes that only programs call"));
  if (!section) throw new Error("docs/architecture.md has no section of routes for programs.");
  const rows = [...section.matchAll(/^\| `(GET|POST|PATCH|DELETE) (\/\S*)` \| (.*\S) \|$/gm)];
  return new Map(rows.map(([, method, path, why]) => [`${method} ${path}`, why]));
}

const routes = published(process.argv[2]);
const called = calledByPages();
const listed = programsOnly();
const faults = [
  ...routes
    .filter((route) => !called.has(route) && !listed.has(route))
    .map(
      (route) => `${route}: no page calls it, and the list of routes for programs does not name it`,
    ),
  ...[...listed.keys()]
    .filter((route) => called.has(route))
    .map((route) => `${route}: a page calls it, yet the list names it as for programs only`),
  ...[...listed.keys()]
    .filter((route) => !routes.includes(route))
    .map((route) => `${route}: the list names it, but the service has no such route`),
  ...[...called]
    .filter((route) => !routes.includes(route))
    .map((route) => `${route}: a page calls it, but the service has no such route`),
];
for (const fault of faults) console.error(fault);
if (faults.length) process.exit(1);
console.log(
  `${routes.length} routes: ${routes.length - listed.size} called by pages, ${listed.size} by programs.`,
);
