// Usage: node build.mjs FOLDER
// Makes each pages/NAME.tsx into NAME.html, NAME.js and NAME.css in that folder.
import { copyFile, readFile, readdir, rm, writeFile } from "node:fs/promises";
import { join, parse, resolve } from "node:path";
import { fileURLToPath } from "node:url";

import { build } from "esbuild";

const here = fileURLToPath(new URL(".", import.meta.url));
const outdir = resolve(process.argv[2]);
const pages = await readdir(join(here, "pages"));

await rm(outdir, { recursive: true, force: true });
await build({
  absWorkingDir: here,
  entryPoints: pages.map((page) => `pages/${page}`),
  outdir,
  bundle: true,
  minify: true,
  format: "esm",
  target: "es2022",
  loader: { ".woff2": "file" },
  assetNames: "fonts/[name]",
  logLevel: "warning",
});

const frame = await readFile(join(here, "page.html"), "utf8");
for (const { name } of pages.map(parse)) {
  await writeFile(join(outdir, `${name}.html`), frame.replaceAll("PAGE", name));
}
await copyFile(join(here, "icon.svg"), join(outdir, "icon.svg"));
