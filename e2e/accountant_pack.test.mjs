// The accountant's files through the screens: the profit and loss as CSV in both views, and the year-end pack
// of last year, each read back and checked against what the setup posted.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";
import { unzipSync, strFromU8 } from "fflate";
import { startApp } from "./harness.mjs";

// Last year, so the export screen offers it on its own.
const year = new Date().getFullYear() - 1;
const yearFrom = `${year}-01-01`;
const yearTo = `${year}-12-31`;
// A bank memo a spreadsheet would run as a formula, with a comma to be quoted.
const riskyMemo = "=HYPERLINK(evil), paid";

let app;
let bookName;

before(async () => {
  app = await startApp();
  bookName = (await app.api("GET", "/company")).name;
  const ids = await app.accountIds();
  const entry = (date, memo, debitCode, creditCode, cents) =>
    app.api("POST", "/journal-entries", {
      date,
      memo,
      lines: [
        { account_id: ids[debitCode], debit: cents, credit: 0, memo: "" },
        { account_id: ids[creditCode], debit: 0, credit: cents, memo: "" },
      ],
    });
  await entry(`${year}-01-02`, "Opening balance", "1010", "3000", 1_000_000);
  await entry(`${year}-01-15`, riskyMemo, "1010", "4000", 500_000);
  await entry(`${year}-02-15`, "Monthly sales", "1010", "4000", 250_050);
  await entry(`${year}-02-20`, "Rent", "6700", "1010", 200_000);
});
after(() => app?.stop());

// Records of an RFC 4180 text with CRLF line ends; quoted fields may hold commas, quotes and line breaks.
function parseCsv(text) {
  assert.ok(text.endsWith("\r\n"), "the file ends with CRLF");
  assert.ok(!text.startsWith("\uFEFF"), "no byte-order mark");
  const records = [];
  let record = [];
  let field = "";
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') {
        field += '"';
        i++;
      } else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ",") {
      record.push(field);
      field = "";
    } else if (c === "\r" && text[i + 1] === "\n") {
      record.push(field);
      records.push(record);
      record = [];
      field = "";
      i++;
    } else field += c;
  }
  return records;
}

// The records of a CSV as objects keyed by its header row.
function csvObjects(text) {
  const [header, ...rows] = parseCsv(text);
  return { header, rows: rows.map((row) => Object.fromEntries(header.map((name, i) => [name, row[i]]))) };
}

// Clicks `trigger` and returns the download it starts: its suggested name and its bytes.
async function download(page, trigger) {
  const started = page.waitForEvent("download");
  await trigger.click();
  const file = await started;
  const saved = path.join(app.dir, `download-${Date.now()}`);
  await file.saveAs(saved);
  return { name: file.suggestedFilename(), bytes: await readFile(saved) };
}

test("the profit and loss downloads as CSV in the view on screen", async (t) => {
  const page = await app.newPage(t);
  await page.goto("/reports/pnl");
  await page.getByLabel("from").fill(yearFrom);
  await page.getByLabel("to").fill(yearTo);
  await page.getByText("Total Income").waitFor();

  const totals = await download(page, page.getByRole("link", { name: "Download CSV" }));
  assert.equal(totals.name, `profit-and-loss-${yearFrom}-to-${yearTo}.csv`);
  const pnl = csvObjects(totals.bytes.toString("utf8"));
  assert.deepEqual(pnl.header, ["Section", "Code", "Account", "Amount"]);
  const amountOf = (rows, code) => rows.find((r) => r.Code === code)?.Amount;
  assert.equal(amountOf(pnl.rows, "4000"), "7500.50");
  assert.equal(amountOf(pnl.rows, "6700"), "2000.00");
  assert.equal(pnl.rows.find((r) => r.Section === "Net Income" || r.Account === "Net Income")?.Amount, "5500.50");

  await page.getByRole("button", { name: "By month" }).click();
  await page.getByRole("columnheader", { name: `Feb ${year}` }).waitFor();
  const months = await download(page, page.getByRole("link", { name: "Download CSV" }));
  assert.equal(months.name, `pnl-by-month-${yearFrom}-to-${yearTo}.csv`);
  const byMonth = csvObjects(months.bytes.toString("utf8"));
  const monthColumns = Array.from({ length: 12 }, (_, i) => `${year}-${String(i + 1).padStart(2, "0")}`);
  assert.deepEqual(byMonth.header, ["Section", "Code", "Account", ...monthColumns, "Total"]);
  const sales = byMonth.rows.find((r) => r.Code === "4000");
  assert.deepEqual(
    [sales[`${year}-01`], sales[`${year}-02`], sales[`${year}-03`], sales.Total],
    ["5000.00", "2500.50", "0.00", "7500.50"],
  );
});

test("the export screen shows last year's figures, is busy while the pack comes, and the zip holds the year", async (t) => {
  const page = await app.newPage(t);
  // Held back until the busy state has been seen.
  let release;
  const held = new Promise((resolve) => {
    release = resolve;
  });
  await page.route(
    (url) => url.pathname === "/api/export/year-end",
    async (route) => {
      await held;
      await route.continue();
    },
  );
  await page.goto("/export");
  // The year is offered once the screen knows last year has entries.
  await page.getByRole("group", { name: "Net Income" }).getByText("$5,500.50").waitFor();
  assert.equal(await page.getByLabel("Year").inputValue(), String(year));
  await page.getByRole("group", { name: "Total Assets" }).getByText("$15,500.50").waitFor();
  await page.getByText("balances", { exact: true }).waitFor();

  const started = page.waitForEvent("download");
  await page.getByRole("button", { name: "Download year-end pack" }).click();
  const busy = page.getByRole("button", { name: "Preparing pack..." });
  await busy.waitFor();
  assert.ok(await busy.isDisabled());
  await page.getByRole("status").filter({ hasText: "a large book takes a while" }).waitFor();
  release();
  const file = await started;
  assert.equal(file.suggestedFilename(), `${bookName} ${year} year-end.zip`);
  const saved = path.join(app.dir, "pack.zip");
  await file.saveAs(saved);
  await page.getByRole("button", { name: "Download year-end pack" }).waitFor();

  const entries = unzipSync(new Uint8Array(await readFile(saved)));
  const names = Object.keys(entries);
  for (const name of [
    `profit-and-loss-${yearFrom}-to-${yearTo}.csv`,
    `pnl-by-month-${yearFrom}-to-${yearTo}.csv`,
    `balance-sheet-${yearTo}.csv`,
    `trial-balance-${yearTo}.csv`,
    `general-ledger-${yearFrom}-to-${yearTo}.csv`,
    "chart-of-accounts.csv",
    "README.txt",
  ]) {
    assert.ok(names.includes(name), `${name} in ${names.join(", ")}`);
  }
  // Only the accounts with a line in the year have a ledger.
  assert.deepEqual(
    names.filter((n) => n.startsWith("ledgers/")).sort(),
    ["1010", "3000", "4000", "6700"].map((c) => `ledgers/${c}.csv`),
  );

  const text = (name) => strFromU8(entries[name]);
  const trial = csvObjects(text(`trial-balance-${yearTo}.csv`));
  const total = trial.rows.find((r) => r.Code === "Total" || r.Account === "Total");
  assert.deepEqual([total.Debit, total.Credit], ["17500.50", "17500.50"]);
  const ledger = csvObjects(text(`general-ledger-${yearFrom}-to-${yearTo}.csv`));
  const risky = ledger.rows.find((r) => r["Account Code"] === "4000" && r.Date === `${year}-01-15`);
  assert.equal(risky["Entry Memo"], `'${riskyMemo}`);
  assert.equal(risky.Credit, "5000.00");
  const checking = ledger.rows.filter((r) => r["Account Code"] === "1010").map((r) => r.Balance);
  assert.deepEqual(checking, ["10000.00", "15000.00", "17500.50", "15500.50"]);
  const readme = text("README.txt");
  assert.match(readme, /5,?500\.50/, "net income");
  assert.match(readme, /chart-of-accounts\.csv/);
});
