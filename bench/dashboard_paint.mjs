// Times the dashboard screen in Chromium: from navigation to the type cards and the income chart
// painted, on a book the report benchmark keeps (a fresh browser context per run, so nothing is
// cached), in runs alternated with the same check on a bare React page (bare_react.mjs), its floor on
// this machine. Needs e2e's and the client's packages (npm ci in e2e and web) and a built program;
// another build of the program (an earlier client, to compare) can be named instead of build/tallyfox.
//
//   node bench/dashboard_paint.mjs <book> [runs=7] [program=build/tallyfox]
import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdtemp, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { freePort } from "../e2e/harness.mjs";
import { serveBareReact } from "./bare_react.mjs";
import { launchChromium, waitForServer } from "./browser.mjs";


const [book, runsText = "7", binary = fileURLToPath(new URL("../build/tallyfox", import.meta.url))] =
  process.argv.slice(2);
if (!book) {
  console.error("usage: node bench/dashboard_paint.mjs <book> [runs] [program]");
  process.exit(2);
}
const runs = Number(runsText);

// Resolves, in the page, with the time since navigation began at which the five type cards and
// the income chart stood in the document and a frame was painted after them.
const paintedScript = () =>
  new Promise((resolve) => {
    const ready = () =>
      document.querySelector('svg[aria-label="Income vs Expenses"]') !== null &&
      ["Assets", "Liabilities", "Equity", "Income", "Expenses"].every((label) =>
        document.querySelector(`[role="group"][aria-label="${label}"]`)?.textContent.includes("$"),
      );
    const check = () => {
      if (!ready()) return requestAnimationFrame(check);
      // The frame after the one that drew them is the first in which they are on screen.
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now())));
    };
    check();
  });


const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const dir = await mkdtemp(path.join(os.tmpdir(), "tallyfox-paint-"));
const port = await freePort();
const server = spawn(binary, ["-addr", `127.0.0.1:${port}`, "-db", book], {
  env: { ...process.env, XDG_CONFIG_HOME: path.join(dir, "config"), HOME: dir },
  stdio: "ignore",
});
const baseURL = `http://127.0.0.1:${port}`;
const barePort = await freePort();
const stopBare = await serveBareReact(barePort);
const browser = await launchChromium();

// Time from navigation to the cards and the chart painted, in a fresh context at `url`.
async function timePaint(url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url, { waitUntil: "commit" });
  const painted = await page.evaluate(paintedScript);
  await context.close();
  return painted;
}

const report = (what, times) =>
  console.log(`${what}: ${times.map((t) => t.toFixed(0)).join(", ")} ms; median of ${runs}: ${median(times).toFixed(0)} ms`);

try {
  await waitForServer(baseURL);
  const dashboard = [];
  const bare = [];
  for (let run = 0; run < runs; run++) {
    dashboard.push(await timePaint(`${baseURL}/`));
    bare.push(await timePaint(`http://127.0.0.1:${barePort}/`));
  }
  report("dashboard painted after navigation", dashboard);
  report("bare React page painted after navigation", bare);
} finally {
  await browser.close();
  await stopBare();
  server.kill("SIGTERM");
  await once(server, "exit");
  await rm(dir, { recursive: true, force: true });
}
