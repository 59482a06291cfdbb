// Runs the built program on a fresh book in a temporary folder and drives it with Debian's Chromium;
// also the few steps every browser test takes the same way.
import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdtemp, rm } from "node:fs/promises";
import net from "node:net";
import os from "node:os";
import assert from "node:assert/strict";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const binary = fileURLToPath(new URL("../build/tallyfox", import.meta.url));
const chromiumPath = "/usr/bin/chromium";
const chromiumArgs = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];
const startTimeoutMs = 15_000;
const stopTimeoutMs = 10_000;
// Enough of the program's output to explain a failed start.
const keptOutputBytes = 16_384;

// Calls the API of the program at `baseURL` to set up books, as the screens' own requests would; a
// form body goes as multipart. A failed call throws with its status and answer.
export function apiCaller(baseURL) {
  return async (method, apiPath, body) => {
    const form = body instanceof FormData;
    const response = await fetch(`${baseURL}/api${apiPath}`, {
      method,
      headers: form ? undefined : { "Content-Type": "application/json" },
      body: body === undefined || form ? body : JSON.stringify(body),
    });
    const text = await response.text();
    if (!response.ok) throw new Error(`${method} ${apiPath}: ${response.status} ${text}`);
    return JSON.parse(text);
  };
}

// Starts the program and a browser; `stop` undoes both and removes every file they made.
export async function startApp() {
  const dir = await mkdtemp(path.join(os.tmpdir(), "tallyfox-e2e-"));
  const port = await freePort();
  const server = spawn(binary, ["-dev", "-addr", `127.0.0.1:${port}`, "-db", path.join(dir, "book.db")], {
    env: { ...process.env, XDG_CONFIG_HOME: path.join(dir, "config"), HOME: dir },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  const keep = (chunk) => {
    output = (output + chunk).slice(-keptOutputBytes);
  };
  server.stdout.on("data", keep);
  server.stderr.on("data", keep);
  // A missing binary reports here instead of exiting.
  server.once("error", (err) => keep(`\n${err.message}\n`));

  let browser;
  const stop = async () => {
    await browser?.close();
    await stopServer(server);
    await rm(dir, { recursive: true, force: true });
  };

  try {
    await waitForPort(port, server, () => output);
    browser = await chromium.launch({ executablePath: chromiumPath, args: chromiumArgs });
  } catch (err) {
    await stop();
    throw err;
  }

  const baseURL = `http://127.0.0.1:${port}`;
  const api = apiCaller(baseURL);
  const accountIds = async () => Object.fromEntries((await api("GET", "/accounts")).map((a) => [a.code, a.id]));
  // Sends a statement file to the import preview, as the import screen does.
  const previewStatement = (fileName, content, format, accountId) => {
    const form = new FormData();
    form.append("file", new Blob([content], { type: "text/csv" }), fileName);
    form.append("format", format);
    form.append("account_id", String(accountId));
    return api("POST", "/imports/preview", form);
  };
  return {
    baseURL,
    dir,
    api,
    // Account ids of the book by code.
    accountIds,
    async accountId(code) {
      const id = (await accountIds())[code];
      assert.ok(id, `account ${code}`);
      return id;
    },
    previewStatement,
    // Puts [date, description, dollars] rows on Checking through the import endpoints, every row left on the
    // uncategorized account (rules learned earlier are not applied).
    async importUncategorized(rows) {
      const checking = (await accountIds())["1010"];
      const csv = ["Date,Description,Amount", ...rows.map((row) => row.join(","))].join("\n");
      const preview = await previewStatement("statement.csv", csv, "generic", checking);
      await api("POST", "/imports/commit", {
        format: "generic",
        account_id: checking,
        filename: "statement.csv",
        rows: preview.rows.map((row) => ({
          ...pick(row, ["date", "description", "amount", "hash"]),
          contra_account_id: null,
          skip: false,
          no_auto_rule: true,
        })),
      });
    },
    // A page in a context of its own, closed when the test `t` ends.
    async newPage(t) {
      const context = await browser.newContext({ baseURL });
      t.after(() => context.close());
      return context.newPage();
    },
    stop,
  };
}

// The members `keys` of `object`.
export function pick(object, keys) {
  return Object.fromEntries(keys.map((key) => [key, object[key]]));
}

// The statement files the C++ tests read too, one folder per format.
export function fixturePath(format, name) {
  return fileURLToPath(new URL(`../tests/fixtures/statements/${format}/${name}`, import.meta.url));
}

// A local calendar date as YYYY-MM-DD, the way the screens write dates.
export function localDateText(date) {
  return [date.getFullYear(), date.getMonth() + 1, date.getDate()].map((n) => String(n).padStart(2, "0")).join("-");
}

// Fills a money field and leaves it, which is when it takes the amount.
export async function typeMoney(field, text) {
  await field.fill(text);
  await field.press("Tab");
}

// What a row's category picker shows: "6900 - Utilities", or the text standing for none.
export async function shownCategory(picker) {
  return (await picker.getAttribute("aria-label")).replace(/^Category: /, "");
}

// The category picker of a table row.
export function categoryPicker(row) {
  return row.getByRole("button", { name: /^Category:/ });
}

// Chooses `label` ("6900 - Utilities") in a row's category picker with the mouse.
export async function chooseCategory(page, row, label) {
  await categoryPicker(row).click();
  await page.getByRole("listbox").getByRole("option", { name: label, exact: true }).click();
}

// Waits for the page's next `method` request to `apiPath` under /api.
export function nextRequest(page, method, apiPath) {
  return page.waitForRequest((r) => r.method() === method && new URL(r.url()).pathname === `/api${apiPath}`);
}

// A port nobody listens on now.
export async function freePort() {
  const probe = net.createServer();
  probe.listen(0, "127.0.0.1");
  await once(probe, "listening");
  const { port } = probe.address();
  probe.close();
  await once(probe, "close");
  return port;
}

async function waitForPort(port, server, output) {
  const deadline = Date.now() + startTimeoutMs;
  while (Date.now() < deadline) {
    if (!running(server)) {
      throw new Error(`tallyfox exited before listening:\n${output()}`);
    }
    if (await answers(port)) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`tallyfox did not listen on port ${port} within ${startTimeoutMs} ms:\n${output()}`);
}

function answers(port) {
  return new Promise((resolve) => {
    const socket = net.connect(port, "127.0.0.1");
    socket.once("connect", () => {
      socket.destroy();
      resolve(true);
    });
    socket.once("error", () => resolve(false));
  });
}

// False once the process ended or could not be started at all.
function running(server) {
  return server.pid !== undefined && server.exitCode === null && server.signalCode === null;
}

async function stopServer(server) {
  if (!running(server)) return;
  const exited = once(server, "exit");
  server.kill("SIGINT");
  const timer = setTimeout(() => server.kill("SIGKILL"), stopTimeoutMs);
  await exited;
  clearTimeout(timer);
}
