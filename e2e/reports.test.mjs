// The report screens on a book with a year of entries: dashboard, statements with their PDFs, forecast.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { after, before, test } from "node:test";
import { localDateText, startApp } from "./harness.mjs";

const businessName = "Acme & Sons, LLC";
const fileNamePrefix = "acme-sons-llc-";
const monthNames = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

let app;
// Account ids of the book by code, and the sums the setup posted.
let ids;
const posted = { salesByMonth: [], rentPerMonth: 200_000, repairs: 900_000, softwarePerMonth: 5_000, opening: 1_000_000 };

before(async () => {
  app = await startApp();
  await app.api("PUT", "/company", { business_name: businessName });
  ids = await app.accountIds();
  await postYearOfEntries();
});
after(() => app?.stop());

// The local calendar date `monthsBack` months before this one, on `day`, as YYYY-MM-DD.
function localDate(monthsBack, day) {
  const now = new Date();
  return localDateText(new Date(now.getFullYear(), now.getMonth() - monthsBack, day));
}

function todayText() {
  return localDateText(new Date());
}

function entry(date, memo, debitCode, creditCode, cents) {
  return app.api("POST", "/journal-entries", {
    date,
    memo,
    lines: [
      { account_id: ids[debitCode], debit: cents, credit: 0, memo: "" },
      { account_id: ids[creditCode], debit: 0, credit: cents, memo: "" },
    ],
  });
}

// An opening balance a year ago, then every month sales into checking, rent out of it and software on
// the credit card; one month carries a large repair, so its net cash flow is below zero.
async function postYearOfEntries() {
  await entry(localDate(12, 1), "Opening balance", "1010", "3000", posted.opening);
  for (let back = 11; back >= 0; back--) {
    const date = localDate(back, 1);
    const sales = 500_000 + back * 10_000;
    posted.salesByMonth.push(sales);
    await entry(date, "Monthly sales", "1010", "4000", sales);
    await entry(date, "Rent", "6700", "1010", posted.rentPerMonth);
    await entry(date, "Software", "6952", "2100", posted.softwarePerMonth);
    if (back === 5) await entry(date, "Roof repair", "6750", "1010", posted.repairs);
  }
}

// The client's money display: "$1,234.56", negatives in parentheses.
function money(cents) {
  const text = `$${(Math.abs(cents) / 100).toLocaleString("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;
  return cents < 0 ? `(${text})` : text;
}

function sum(values) {
  return values.reduce((a, b) => a + b, 0);
}

async function cardText(page, label, index = 0) {
  return page.getByRole("group", { name: label, exact: true }).nth(index).innerText();
}

async function showProfitAndLoss(page, range) {
  await page.goto("/reports/pnl");
  await page.getByLabel("from", { exact: true }).fill(range.from);
  await page.getByLabel("to", { exact: true }).fill(range.to);
}

test("the dashboard of a year of entries shows its cards and charts", async (t) => {
  const page = await app.newPage(t);
  await page.goto("/");
  await page.getByRole("heading", { name: "Income vs Expenses" }).waitFor();
  assert.equal(await page.getByText("Loading analytics...").count(), 0);

  const income = sum(posted.salesByMonth);
  const expenses = 12 * (posted.rentPerMonth + posted.softwarePerMonth) + posted.repairs;
  const checking = posted.opening + income - 12 * posted.rentPerMonth - posted.repairs;
  const cases = [
    { label: "Assets", cents: checking },
    { label: "Liabilities", cents: 12 * posted.softwarePerMonth },
    { label: "Equity", cents: posted.opening },
    { label: "Income", cents: income },
    { label: "Expenses", cents: expenses },
  ];
  for (const c of cases) assert.match(await cardText(page, c.label), new RegExp(escape(money(c.cents))), c.label);

  // Last month's sales against the month before's (this month is still running): 510,000 against 520,000
  // cents is a fall of 1.9%.
  const revenue = await cardText(page, "Revenue");
  const now = new Date();
  const versus = `${monthNames[(now.getMonth() + 11) % 12]} vs ${monthNames[(now.getMonth() + 10) % 12]}`;
  assert.match(revenue, new RegExp(escape(money(510_000))));
  assert.match(revenue, /1\.9%/);
  assert.match(revenue, new RegExp(versus));
  assert.match(await cardText(page, "Expenses", 1), new RegExp(versus));
  assert.match(await cardText(page, "Net Income"), new RegExp(versus));

  const bars = page.getByRole("img", { name: "Income vs Expenses" });
  const barTitles = await bars.locator("rect > title").allTextContents();
  assert.equal(barTitles.length, 24);
  const thisMonth = monthNames[new Date().getMonth()];
  assert.ok(barTitles.includes(`Income ${thisMonth}: ${money(500_000)}`), barTitles.join("\n"));
  assert.ok(barTitles.includes(`Expenses ${thisMonth}: ${money(posted.rentPerMonth + posted.softwarePerMonth)}`));

  const line = page.getByRole("img", { name: "Net Cash Flow" });
  assert.equal(await line.locator("circle").count(), 12);
  assert.equal(await line.locator("line[stroke-dasharray]").count(), 1, "zero line for the month below zero");

  const topExpenses = page.locator("section", { has: page.getByRole("heading", { name: "Top Expense Categories" }) });
  const expenseLines = await topExpenses.locator("li").allInnerTexts();
  assert.match(expenseLines[0] ?? "", new RegExp(`Rent or Lease\\s*${escape(money(12 * posted.rentPerMonth))}`));
  assert.equal(expenseLines.length, 3);

  const topAccounts = page.locator("section", { has: page.getByRole("heading", { name: "Top Accounts" }) });
  const checkingLink = topAccounts.getByRole("link", { name: "Checking" });
  assert.equal(await checkingLink.getAttribute("href"), `/accounts/${ids["1010"]}/ledger`);
  await topAccounts.getByRole("link", { name: "Credit Card" }).waitFor();
  assert.equal(await topAccounts.locator("svg path").count(), 2);

  for (const name of ["New Journal Entry", "Import Transactions", "Reconcile Account"]) {
    await page.getByRole("link", { name }).waitFor();
  }
  const banks = page.locator("section", { has: page.getByRole("heading", { name: "Bank Accounts" }) });
  assert.deepEqual(await banks.getByRole("link").allInnerTexts(), ["Checking", "Savings", "Stripe"]);

  await checkingLink.click();
  await page.waitForURL(`**/accounts/${ids["1010"]}/ledger`);
});

test("the profit and loss range survives a reload and reaches the ledger links", async (t) => {
  const page = await app.newPage(t);
  const range = { from: localDate(2, 1), to: todayText() };
  await showProfitAndLoss(page, range);

  const sales = posted.salesByMonth.slice(-3);
  const expenses = 3 * (posted.rentPerMonth + posted.softwarePerMonth);
  for (let round = 0; round < 2; round++) {
    const link = page.getByRole("link", { name: "Sales/Revenue" });
    await link.waitFor();
    assert.equal(await link.getAttribute("href"), `/accounts/${ids["4000"]}/ledger?from=${range.from}&to=${range.to}`);
    assert.equal(await page.getByLabel("from", { exact: true }).inputValue(), range.from);
    assert.equal(await page.getByLabel("to", { exact: true }).inputValue(), range.to);
    const netIncome = page.getByText("Net Income", { exact: true }).locator("..");
    assert.match(await netIncome.innerText(), new RegExp(escape(money(sum(sales) - expenses))));
    await page.reload();
  }
});

async function downloadPdf(page) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: "Download PDF" }).click()]);
  const body = await readFile(await download.path(), "latin1");
  return { name: download.suggestedFilename(), body };
}

test("both statements download as PDFs named after the business and the dates", async (t) => {
  const page = await app.newPage(t);
  const range = { from: localDate(11, 1), to: todayText() };
  await showProfitAndLoss(page, range);
  await page.getByRole("link", { name: "Rent or Lease" }).waitFor();

  const pnl = await downloadPdf(page);
  assert.equal(pnl.name, `${fileNamePrefix}profit-and-loss-${range.from}-to-${range.to}.pdf`);
  assert.ok(pnl.body.startsWith("%PDF"));
  for (const text of [businessName, "Profit & Loss", `${range.from} to ${range.to}`, "Gross Profit", "Net Income"]) {
    assert.ok(pnl.body.includes(`(${text}) Tj`), text);
  }

  await page.goto("/reports/balance-sheet");
  await page.getByText("Total Liabilities + Equity").first().waitFor();
  assert.equal(await page.getByRole("alert").count(), 0, "the books balance");
  // This year's result is shown apart from the years before it, within equity.
  await page.getByText("Current Year Net Income", { exact: true }).waitFor();

  const sheet = await downloadPdf(page);
  const today = todayText();
  assert.equal(sheet.name, `${fileNamePrefix}balance-sheet-${today}.pdf`);
  assert.ok(sheet.body.startsWith("%PDF"));
  const printed = [businessName, "Balance Sheet", `As of ${today}`, "Assets", "Liabilities", "Equity", "Current Year Net Income"];
  for (const text of [...printed, "Total Equity", "Total Liabilities + Equity"]) {
    assert.ok(sheet.body.includes(`(${text}) Tj`), text);
  }
});

// Only imported statement rows make recurring items, and manual entries are all this book has:
// the forecast shows its cards, its chart and the texts for no recurring items.
test("the forecast shows its cards, the projection and the empty recurring texts", async (t) => {
  const page = await app.newPage(t);
  await page.goto("/forecast");
  await page.getByRole("heading", { name: "90-Day Balance Projection" }).waitFor();

  const checking = posted.opening + sum(posted.salesByMonth) - 12 * posted.rentPerMonth - posted.repairs;
  for (const label of ["Current Balance", "Projected Low", "Projected High"]) {
    assert.match(await cardText(page, label), new RegExp(escape(money(checking))), label);
  }
  assert.match(await cardText(page, "Runway"), /Healthy\s+balance stays positive/);

  const chart = page.getByRole("img", { name: "Balance projection" });
  await chart.getByText("Today").waitFor();
  assert.equal(await chart.locator("rect").count(), 0, "no band below zero");
  await page.getByText("No recurring transactions detected yet.", { exact: false }).waitFor();
  assert.equal(await page.getByText("No recurring inflows detected").count(), 0);

  await page.getByRole("button", { name: "30d", exact: true }).click();
  await page.getByRole("heading", { name: "30-Day Balance Projection" }).waitFor();
});

function escape(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

// A book of its own with a categorized statement: a monthly deposit and a weekly expense come back
// as the forecast's inflow and outflow, each with its frequency, account, amount and confidence.
test("the forecast lists the recurring inflows and outflows of an imported statement", async (t) => {
  const own = await startApp();
  t.after(() => own.stop());
  const codes = await own.accountIds();
  const daysAgo = (days) => localDateText(new Date(Date.now() - days * 86_400_000));
  const rows = [
    ...[90, 60, 30].map((days) => [daysAgo(days), "CLIENT RETAINER", "2500.00", codes["4000"]]),
    ...[28, 21, 14, 7].map((days) => [daysAgo(days), "HOSTING CO", "-19.99", codes["6150"]]),
  ];
  const csv = ["Date,Description,Amount", ...rows.map(([date, memo, amount]) => `${date},${memo},${amount}`)].join("\n");
  const preview = await own.previewStatement("statement.csv", csv, "generic", codes["1010"]);
  await own.api("POST", "/imports/commit", {
    format: "generic",
    account_id: codes["1010"],
    filename: "statement.csv",
    rows: preview.rows.map((row, i) => ({ ...row, contra_account_id: rows[i][3], skip: false, no_auto_rule: true })),
  });

  const page = await own.newPage(t);
  await page.goto("/forecast");
  await page.getByRole("heading", { name: "Recurring Transactions" }).waitFor();
  // Both items are due today, which lifts every point above the balance the day starts with: the
  // low is that balance, and it is today's.
  const today = new Date().toLocaleDateString("en-US", { month: "short", day: "numeric", year: "numeric" });
  assert.match(await cardText(page, "Projected Low"), new RegExp(`${escape(money(3 * 250_000 - 4 * 1_999))}\\s+${today}`));
  const list = (title) => page.locator("div", { has: page.getByRole("heading", { name: title, exact: true }) }).last();

  const inflow = list("Inflows").getByRole("listitem");
  await inflow.waitFor();
  assert.match(await inflow.innerText(), /CLIENT RETAINER\s+\$2,500\.00\s+Monthly · Sales\/Revenue\s+Next: /);
  assert.equal(await inflow.locator("[title]").getAttribute("title"), "100% confidence");

  const outflow = list("Outflows").getByRole("listitem");
  assert.match(await outflow.innerText(), /HOSTING CO\s+\(\$19\.99\)\s+Weekly · Computer & Internet\s+Next: /);
  assert.equal(await page.getByText("No recurring", { exact: false }).count(), 0);
});
