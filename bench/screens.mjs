// Times the busy screens in Chromium, each program on a temporary book filled through the API: the import
// preview of a 192-row statement (shown after its answer arrives, and a page change), the longest main-thread task
// while a 10,000-row preview is scrolled and paged, and the categorize screen with 1,000 queued lines (rows on
// screen after navigation, and the longest task meanwhile). With several programs (an earlier build to compare),
// their runs alternate so both see the same machine. Needs e2e's packages (cd e2e && npm ci) and built programs.
//
//   node bench/screens.mjs [runs=5] [program=build/tallyfox ...]
import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdtemp, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { apiCaller, freePort } from "../e2e/harness.mjs";
import { launchChromium, waitForServer } from "./browser.mjs";

const [runsText = "5", ...named] = process.argv.slice(2);
const runs = Number(runsText);
if (!Number.isInteger(runs) || runs < 1) {
  console.error("usage: node bench/screens.mjs [runs] [program ...]");
  process.exit(2);
}
const programs =
  named.length > 0
    ? named
    : [fileURLToPath(new URL("../build/tallyfox", import.meta.url))];

// A checking statement of `count` rows, newest first, with a running balance; memos repeat often enough for
// rules and fuzzy matching to have work, as a real month does.
function checkingCsv(count) {
  const payees = [
    "ACME SUPPLY",
    "CITY POWER",
    "CORNER CAFE",
    "FUEL STOP",
    "OFFICE DEPOT",
    "CLOUD HOSTING",
    "PAYROLL",
  ];
  const lines = ["Date,Description,Amount,Balance"];
  let balance = 5_000_000;
  for (let i = 0; i < count; i++) {
    const day = new Date(
      Date.UTC(2024, 0, 1) +
        Math.floor(((count - i) * 365) / count) * 86_400_000,
    );
    const cents = i % 9 === 0 ? 150_000 + i : -(1_000 + ((i * 7919) % 90_000));
    balance += cents;
    const memo = `${payees[i % payees.length]} #${1000 + (i % 500)}`;
    lines.push(
      `${day.toISOString().slice(0, 10)},${memo},${(cents / 100).toFixed(2)},${(balance / 100).toFixed(2)}`,
    );
  }
  return lines.join("\n");
}

const statements = { small: checkingCsv(192), large: checkingCsv(10_000) };


// Starts `binary` on a new book with 1,000 uncategorized lines on Checking.
async function startProgram(binary, dir) {
  const port = await freePort();
  const server = spawn(
    binary,
    ["-addr", `127.0.0.1:${port}`, "-db", path.join(dir, "book.db")],
    {
      env: {
        ...process.env,
        XDG_CONFIG_HOME: path.join(dir, "config"),
        HOME: dir,
      },
      stdio: "ignore",
    },
  );
  const baseURL = `http://127.0.0.1:${port}`;
  await waitForServer(baseURL);
  const api = apiCaller(baseURL);
  const checking = (await api("GET", "/accounts")).find(
    (account) => account.code === "1010",
  ).id;
  const form = new FormData();
  form.append(
    "file",
    new Blob([checkingCsv(1_000)], { type: "text/csv" }),
    "queue.csv",
  );
  form.append("format", "generic");
  form.append("account_id", String(checking));
  const preview = await api("POST", "/imports/preview", form);
  await api("POST", "/imports/commit", {
    format: "generic",
    account_id: checking,
    filename: "queue.csv",
    rows: preview.rows.map(({ date, description, amount, hash }) => ({
      date,
      description,
      amount,
      hash,
      contra_account_id: null,
      skip: false,
      no_auto_rule: true,
    })),
  });
  const { count } = await api("GET", "/uncategorized/count");
  if (count !== 1_000) throw new Error(`${count} queued lines, not 1000`);
  return { server, baseURL };
}

// Installed before the client loads: keeps the long tasks and the time each preview answer arrived.
function watchPage() {
  window.longTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries())
      window.longTasks.push({
        start: entry.startTime,
        duration: entry.duration,
      });
  }).observe({ type: "longtask", buffered: true });
  window.previewAnswers = [];
  window.queueAnswers = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.name.endsWith("/api/imports/preview"))
        window.previewAnswers.push(entry.responseEnd);
      if (entry.name.endsWith("/api/uncategorized"))
        window.queueAnswers.push(entry.responseEnd);
    }
  }).observe({ type: "resource", buffered: true });
}

// In the page: resolves with the time of the frame painted after `ready()` first holds.
function paintedWhen(ready) {
  return new Promise((resolve) => {
    const check = () => {
      if (!ready()) return requestAnimationFrame(check);
      requestAnimationFrame(() =>
        requestAnimationFrame(() => resolve(performance.now())),
      );
    };
    check();
  });
}

const longestSince = (page, since) =>
  page.evaluate(
    (from) =>
      Math.max(
        0,
        ...window.longTasks
          .filter((t) => t.start >= from)
          .map((t) => t.duration),
      ),
    since,
  );

// Fills the import form and previews `csv`; answers when the answer arrived and when its rows were on screen.
async function previewShown(page, csv, name) {
  await page.goto("/import");
  await page.getByLabel("Format").selectOption({ label: "Generic CSV" });
  await page
    .getByLabel("Bank/CC Account")
    .selectOption({ label: "1010 - Checking" });
  await page
    .locator('input[type="file"]')
    .setInputFiles({ name, mimeType: "text/csv", buffer: Buffer.from(csv) });
  const shown = page.evaluate(
    `(${paintedWhen})(() => document.querySelectorAll("tbody tr").length >= 100 && /rows to import/.test(document.body.textContent))`,
  );
  await page.getByRole("button", { name: "Preview" }).click();
  const painted = await shown;
  const answered = await page.evaluate(() => window.previewAnswers.at(-1));
  return { answered, painted };
}

// One run of every measure on one program, in a fresh browser context.
async function measure(browser, baseURL) {
  const figures = {};
  const context = await browser.newContext({
    baseURL,
    viewport: { width: 1280, height: 900 },
  });
  await context.addInitScript(watchPage);
  const page = await context.newPage();

  const small = await previewShown(page, statements.small, "small.csv");
  figures.preview192 = small.painted - small.answered;
  figures.pageChange = await page.evaluate(
    `(() => {
      const first = () => document.querySelector("tbody tr td:nth-child(3)")?.textContent;
      const before = first();
      const start = performance.now();
      [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Next").click();
      return (${paintedWhen})(() => first() !== before).then((t) => t - start);
    })()`,
  );

  const large = await previewShown(page, statements.large, "large.csv");
  figures.preview10kShown = large.painted - large.answered;
  // Down and up each page a screen at a frame, as a reviewer does; the page changes between are timed apart.
  const sweep = `(async () => {
    const box = document.querySelector("main") ?? document.scrollingElement;
    const frame = () => new Promise((r) => requestAnimationFrame(r));
    const start = performance.now();
    for (let top = 0; top <= box.scrollHeight; top += 300) { box.scrollTop = top; await frame(); }
    for (let top = box.scrollHeight; top >= 0; top -= 300) { box.scrollTop = top; await frame(); }
    return start;
  })()`;
  const nextPage = `(async () => {
    const start = performance.now();
    [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Next").click();
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    return start;
  })()`;
  figures.scrollLongestTask = 0;
  figures.pagingLongestTask = 0;
  for (let turn = 0; turn < 5; turn++) {
    const scrolled = await page.evaluate(sweep);
    figures.scrollLongestTask = Math.max(
      figures.scrollLongestTask,
      await longestSince(page, scrolled),
    );
    const paged = await page.evaluate(nextPage);
    figures.pagingLongestTask = Math.max(
      figures.pagingLongestTask,
      await longestSince(page, paged),
    );
  }

  // The categorize screen opened from the sidebar of a loaded client (its code not fetched yet), then loaded afresh.
  const queueRows = `(${paintedWhen})(() => document.querySelectorAll("tbody tr").length > 10 && document.querySelector("tbody button") !== null)`;
  const queue = await context.newPage();
  await queue.goto("/");
  await queue.getByRole("heading", { level: 1 }).first().waitFor();
  await queue.waitForTimeout(500);
  const clicked = await queue.evaluate(() => {
    const link = [...document.querySelectorAll("nav a")].find(
      (a) => a.getAttribute("href") === "/categorize",
    );
    const start = performance.now();
    link.click();
    return start;
  });
  const opened = await queue.evaluate(queueRows);
  figures.categorizeOpened = opened - clicked;
  figures.categorizeAfterAnswer =
    opened - (await queue.evaluate(() => window.queueAnswers[0]));
  // Interactive: the rows are on screen and the main thread free; a task still running would show here.
  await queue.waitForTimeout(500);
  figures.categorizeLongestTask = await longestSince(queue, clicked);
  await queue.goto("/categorize", { waitUntil: "commit" });
  figures.categorizeLoaded = await queue.evaluate(queueRows);
  await context.close();
  return figures;
}

const labels = {
  preview192: ["192-row preview on screen after its answer", 300],
  pageChange: ["preview page change", 100],
  preview10kShown: ["10,000-row preview on screen after its answer", null],
  scrollLongestTask: ["10,000-row preview scrolled: longest task", 50],
  pagingLongestTask: ["10,000-row preview paged: longest task", 100],
  categorizeOpened: [
    "categorize, 1,000 queued: rows on screen after a click in the sidebar",
    500,
  ],
  categorizeAfterAnswer: [
    "categorize, 1,000 queued: rows on screen after the queue's answer",
    null,
  ],
  categorizeLongestTask: [
    "categorize, 1,000 queued: longest task from the click",
    50,
  ],
  categorizeLoaded: [
    "categorize, 1,000 queued: rows on screen after a fresh page load",
    null,
  ],
};

const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const started = [];
const browser = await launchChromium();
try {
  for (const binary of programs) {
    const dir = await mkdtemp(path.join(os.tmpdir(), "tallyfox-screens-"));
    started.push({
      binary,
      dir,
      ...(await startProgram(binary, dir)),
      results: [],
    });
  }
  for (let run = 0; run < runs; run++) {
    for (const program of started)
      program.results.push(await measure(browser, program.baseURL));
  }
  for (const { binary, results } of started) {
    console.log(`\n${binary}: median of ${runs} runs (all runs)`);
    for (const [key, [label, target]] of Object.entries(labels)) {
      const values = results.map((r) => r[key]);
      const goal = target === null ? "" : ` (target <= ${target} ms)`;
      console.log(
        `  ${label}: ${median(values).toFixed(0)} ms${goal}  [${values.map((v) => v.toFixed(0)).join(", ")}]`,
      );
    }
  }
} finally {
  await browser.close();
  for (const { server, dir } of started) {
    server.kill("SIGTERM");
    await once(server, "exit");
    await rm(dir, { recursive: true, force: true });
  }
}
