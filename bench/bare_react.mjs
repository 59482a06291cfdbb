// The paint benchmark's baseline: the client's own React, with nothing else, drawing the five type cards and
// an empty chart, built by the client's own bundler and served from memory by Node. No screen of the client
// can paint sooner than this page on the same machine. Needs the client's packages (cd web && npm ci).
import http from "node:http";
import { createRequire } from "node:module";
import { mkdtemp, readdir, readFile, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";

const web = new URL("../web/package.json", import.meta.url);
const webRequire = createRequire(web);

const page = `<!doctype html>
<html lang="en"><head><meta charset="UTF-8" /><title>bare React</title></head>
<body><div id="root"></div><script type="module" src="./main.js"></script></body></html>`;

const main = `import { createElement as h } from "react";
import { createRoot } from "react-dom/client";
const cards = ["Assets", "Liabilities", "Equity", "Income", "Expenses"].map((label) =>
  h("div", { key: label, role: "group", "aria-label": label }, label, " $1,234.56"));
const chart = h("svg", { "aria-label": "Income vs Expenses", width: 120, height: 60 }, h("rect", { width: 20, height: 40 }));
createRoot(document.getElementById("root")).render(h("main", null, cards, chart));
`;

const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript" };

// Builds the page and serves it on 127.0.0.1:`port`; resolves with a function that stops the server and
// removes the build.
export async function serveBareReact(port) {
  const source = await mkdtemp(path.join(os.tmpdir(), "tallyfox-bare-react-"));
  await writeFile(path.join(source, "index.html"), page);
  await writeFile(path.join(source, "main.js"), main);
  const { build } = await import(webRequire.resolve("vite"));
  const outDir = path.join(source, "dist");
  await build({
    root: source,
    logLevel: "silent",
    configFile: false,
    resolve: { alias: { react: path.dirname(webRequire.resolve("react/package.json")), "react-dom": path.dirname(webRequire.resolve("react-dom/package.json")) } },
    build: { outDir },
  });
  const files = new Map();
  for (const name of await readdir(outDir, { recursive: true, withFileTypes: true })) {
    if (!name.isFile()) continue;
    const file = path.join(name.parentPath, name.name);
    files.set(`/${path.relative(outDir, file)}`, await readFile(file));
  }
  const server = http.createServer((request, response) => {
    const name = request.url === "/" ? "/index.html" : request.url;
    const body = files.get(name);
    response.writeHead(body ? 200 : 404, { "content-type": types[path.extname(name)] ?? "application/octet-stream" });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(port, "127.0.0.1", resolve));
  return async () => {
    await new Promise((resolve) => server.close(resolve));
    await rm(source, { recursive: true, force: true });
  };
}
