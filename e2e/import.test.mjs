// Statement import and the learned rules: a bank file end to end, the generic column mapping, a payout file,
// long previews, rule suggestions in the preview, and editing and deleting rules.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { after, before, test } from "node:test";
import { categoryPicker, chooseCategory, fixturePath, nextRequest, pick, shownCategory, startApp } from "./harness.mjs";

const bankFile = "walletwhisper-chase-checking-Chase5678_Activity.CSV";
const debitCreditFile = "csv2ofx-capitalone-card-debit-credit-iso-dates.csv";
const payoutFile = "banana-stripe-balance-reserved-funds-anonymized.csv";

let app;
// Account ids of the book by code.
let ids;
before(async () => {
  app = await startApp();
  ids = await app.accountIds();
});
after(() => app?.stop());

// Previews a statement through the API and commits it: `choose(row, i)` gives each row's contra account
// (null for none) or false to skip it.
async function importThroughApi(fileName, content, format, accountId, choose) {
  const { rows } = await app.previewStatement(fileName, content, format, accountId);
  return app.api("POST", "/imports/commit", {
    format,
    account_id: accountId,
    filename: fileName,
    rows: rows.map((row, i) => {
      const contra = choose(row, i);
      return { ...pick(row, ["date", "description", "amount", "hash"]), contra_account_id: contra || null, skip: contra === false };
    }),
  });
}

async function entriesOf(accountId) {
  return (await app.api("GET", `/journal-entries?account_id=${accountId}&per_page=500`)).data;
}

// The simple fields of a multipart request, by name; file parts are left out.
function formFields(request) {
  const body = request.postDataBuffer().toString("utf8");
  const fields = {};
  for (const [, name, value] of body.matchAll(/name="([^"]+)"\r\n\r\n([^\r]*)\r\n/g)) fields[name] = value;
  return fields;
}

// Holds every request to `path` until `release` is called, so a busy state can be seen.
async function holdRequests(page, path) {
  let release;
  const released = new Promise((resolve) => {
    release = resolve;
  });
  await page.route(`**/api${path}`, async (route) => {
    await released;
    await route.continue();
  });
  return release;
}

function previewRow(page, text) {
  return page.locator("tbody tr").filter({ hasText: text });
}

function counter(page) {
  return page.getByText(/rows to import/);
}

async function counterText(page, expected) {
  await page.getByText(expected, { exact: true }).waitFor();
  assert.equal((await counter(page).innerText()).trim(), expected);
}

// The body of the commit that `click` sends.
async function commitBody(page, click) {
  const [request] = await Promise.all([nextRequest(page, "POST", "/imports/commit"), click()]);
  return request.postDataJSON();
}

test("a bank statement is previewed, adjusted and imported", async (t) => {
  const checking = ids["1010"];
  const content = await readFile(fixturePath("chase_checking", bankFile), "utf8");
  // The first row was imported before; its twin further down the file has the same hash.
  await importThroughApi(bankFile, content, "chase_checking", checking, (_row, i) => (i === 0 ? ids["6950"] : false));

  const page = await app.newPage(t);
  await page.goto("/import");
  await page.getByRole("heading", { name: "Import Transactions" }).waitFor();
  assert.equal(await page.getByLabel("Format").inputValue(), "chase_checking");
  const preview = page.getByRole("button", { name: "Preview" });
  assert.ok(await preview.isDisabled(), "no file and no account yet");

  const account = page.getByLabel("Bank/CC Account");
  const offered = await account.locator("option").allInnerTexts();
  assert.equal(offered[0], "Select account...");
  assert.ok(offered.includes("1010 - Checking"));
  assert.ok(!offered.includes("1000 - Cash and Bank"), "no heading accounts");
  assert.ok(!offered.includes("9000 - Uncategorized Expense"), "not the uncategorized account");
  await account.selectOption({ label: "1010 - Checking" });
  await page.getByText("Choose file...").waitFor();
  await page.locator('input[type="file"]').setInputFiles(fixturePath("chase_checking", bankFile));
  await page.getByText(bankFile).waitFor();

  // The upload is a multipart form, and the button says it is busy meanwhile.
  const release = await holdRequests(page, "/imports/preview");
  const [request] = await Promise.all([page.waitForRequest("**/api/imports/preview"), preview.click()]);
  assert.match(request.headers()["content-type"], /^multipart\/form-data; boundary=/);
  assert.deepEqual(formFields(request), { format: "chase_checking", account_id: String(checking) });
  const busy = page.getByRole("button", { name: "Parsing..." });
  await busy.waitFor();
  assert.ok(await busy.isDisabled());
  release();

  await counterText(page, "8 of 10 rows to import (2 duplicates)");
  assert.equal(await page.locator("tbody tr").count(), 10);
  const twins = previewRow(page, "WHOLEFDS 042 NYC");
  assert.equal(await twins.count(), 2);
  for (const twin of await twins.all()) {
    assert.equal(await twin.getByRole("checkbox").isChecked(), false, "duplicates start excluded");
    assert.equal((await twin.locator("td").last().innerText()).trim(), "Duplicate");
  }
  assert.match(await previewRow(page, "CON EDISON").innerText(), /\(\$115\.50\)/);
  assert.equal(await page.getByRole("button", { name: "Select Page", exact: true }).count(), 0, "one page only");

  await page.getByLabel("Set all categories to:").selectOption({ label: "6950 - Miscellaneous Expense" });
  for (const picker of await categoryPicker(page.locator("tbody")).all()) {
    assert.equal(await shownCategory(picker), "6950 - Miscellaneous Expense");
  }
  await chooseCategory(page, previewRow(page, "CON EDISON"), "6900 - Utilities");
  const wire = previewRow(page, "DOMESTIC WIRE TRANSFER");
  await wire.getByRole("checkbox").uncheck();
  await counterText(page, "7 of 10 rows to import (2 duplicates)");
  assert.ok(await categoryPicker(wire).isDisabled(), "an excluded row's category is locked");

  const sent = await commitBody(page, () => page.getByRole("button", { name: "Import 7 Transactions" }).click());
  assert.equal(sent.format, "chase_checking");
  assert.equal(sent.account_id, checking);
  assert.equal(sent.filename, bankFile);
  assert.ok(!("fee_account_id" in sent));
  assert.equal(sent.rows.length, 10, "every row is sent, included or not");
  assert.deepEqual(
    sent.rows.filter((row) => row.skip).map((row) => row.description),
    ["WHOLEFDS 042 NYC", "WHOLEFDS 042 NYC", "DOMESTIC WIRE TRANSFER CLOSING COSTS"],
  );
  const conEd = sent.rows.find((row) => row.description.startsWith("CON EDISON"));
  assert.deepEqual(conEd, {
    date: "2026-10-21",
    description: "CON EDISON BILL PPD ID: 4444",
    amount: -11550,
    hash: conEd.hash,
    contra_account_id: ids["6900"],
    skip: false,
    // Chosen for this row alone, so the commit learns a rule from it; "Set all" teaches nothing.
    learn: true,
  });
  assert.deepEqual(
    sent.rows.filter((row) => row.learn).map((row) => row.description),
    [conEd.description],
  );
  assert.match(conEd.hash, /^[0-9a-f]{64}$/);

  // Every imported row has a category, so the journal comes next.
  await page.waitForURL((url) => url.pathname === "/journal-entries");
  const card = page.getByRole("article").filter({ hasText: "CON EDISON BILL PPD ID: 4444" });
  await card.getByRole("link", { name: "Utilities", exact: true }).waitFor();

  const entries = await entriesOf(checking);
  assert.equal(entries.length, 8, "the earlier row and the seven imported now");
  assert.ok(entries.every((entry) => entry.source === "import"));
  assert.ok(!entries.some((entry) => entry.memo.startsWith("DOMESTIC WIRE")));
  const posted = entries.find((entry) => entry.memo.startsWith("CON EDISON"));
  assert.deepEqual(
    posted.lines.map((line) => [line.account_id, line.debit, line.credit]).sort(),
    [
      [checking, 0, 11550],
      [ids["6900"], 11550, 0],
    ].sort(),
  );
});

test("a generic file with debit and credit columns is mapped, previewed and left for categorizing", async (t) => {
  const card = ids["2100"];
  const page = await app.newPage(t);
  await page.goto("/import");
  await page.getByLabel("Bank/CC Account").selectOption({ label: "2100 - Credit Card" });
  await page.getByLabel("Format").selectOption({ label: "Generic CSV" });
  assert.equal(await page.getByRole("button", { name: "Preview" }).count(), 0, "no preview before the columns are known");

  const release = await holdRequests(page, "/imports/headers");
  await page.locator('input[type="file"]').setInputFiles(fixturePath("generic", debitCreditFile));
  await page.getByText("Reading columns...").waitFor();
  release();

  await page.getByRole("heading", { name: "Map Columns" }).waitFor();
  assert.ok(await page.getByRole("radio", { name: "Debit / Credit" }).isChecked(), "no amount column, so debit and credit");
  const expected = {
    Date: "Transaction Date",
    Description: "Description",
    "Debit (money out)": "Debit",
    "Credit (money in)": "Credit",
  };
  for (const [label, header] of Object.entries(expected)) {
    assert.equal(await page.getByLabel(label, { exact: true }).inputValue(), header, label);
  }
  assert.equal(await page.getByLabel("Amount", { exact: true }).count(), 0);
  const headers = await page.getByLabel("Date", { exact: true }).locator("option").allInnerTexts();
  assert.deepEqual(headers, [
    "-- Select --",
    "Transaction Date",
    "Posted Date",
    "Card No.",
    "Description",
    "Category",
    "Debit",
    "Credit",
  ]);

  // One amount column needs its own choice before a preview.
  await page.getByRole("radio", { name: "Single column" }).check();
  assert.equal(await page.getByLabel("Amount", { exact: true }).inputValue(), "");
  assert.ok(await page.getByRole("button", { name: "Preview" }).isDisabled());
  await page.getByRole("radio", { name: "Debit / Credit" }).check();
  await page.getByLabel("Date", { exact: true }).selectOption("Posted Date");

  const [request] = await Promise.all([
    page.waitForRequest("**/api/imports/preview"),
    page.getByRole("button", { name: "Preview" }).click(),
  ]);
  assert.deepEqual(formFields(request), {
    format: "generic",
    account_id: String(card),
    date_col: "Posted Date",
    desc_col: "Description",
    debit_col: "Debit",
    credit_col: "Credit",
  });

  await counterText(page, "2 of 2 rows to import");
  assert.match(await previewRow(page, "Airplanes R Us").innerText(), /2016-01-02[\s\S]*\(\$1,000\.00\)/);
  assert.match(await previewRow(page, "CAPITAL ONE AUTOPAY PYMT").innerText(), /2016-01-02[\s\S]*\$1,000\.00/);
  // The mapping stays beside its preview: another date column reads the rows again.
  const [reread] = await Promise.all([
    page.waitForRequest("**/api/imports/preview"),
    page.getByLabel("Date", { exact: true }).selectOption("Transaction Date"),
  ]);
  assert.equal(formFields(reread).date_col, "Transaction Date");
  await previewRow(page, "Airplanes R Us").getByText("2015-12-31").waitFor();

  await page.getByRole("button", { name: "Import 2 Transactions" }).click();
  // Rows without a category wait in the queue.
  await page.waitForURL((url) => url.pathname === "/categorize");
  const entries = await entriesOf(card);
  const lines = entries.flatMap((entry) => entry.lines.map((line) => [entry.memo, line.account_code, line.debit, line.credit]));
  assert.deepEqual(lines.sort(), [
    ["Airplanes R Us", "2100", 0, 100000],
    ["Airplanes R Us", "9000", 100000, 0],
    ["CAPITAL ONE AUTOPAY PYMT", "2100", 100000, 0],
    ["CAPITAL ONE AUTOPAY PYMT", "9000", 0, 100000],
  ]);
});

test("a payout file takes its revenue, returns and fee accounts and shows its summary", async (t) => {
  const stripe = ids["1030"];
  const page = await app.newPage(t);
  await page.goto("/import");
  await page.getByLabel("Format").selectOption({ label: "Stripe Payout" });
  await page.getByLabel("Stripe Account").selectOption({ label: "1030 - Stripe" });
  const revenueChoices = await page.getByLabel("Revenue Account").locator("option").allInnerTexts();
  assert.equal(revenueChoices[0], "Categorize later");
  assert.ok(revenueChoices.includes("4000 - Sales/Revenue"));
  assert.ok(!revenueChoices.includes("6040 - Credit Card Fees"), "income accounts only");
  assert.ok((await page.getByLabel("Stripe Fees Account").locator("option").allInnerTexts()).includes("6040 - Credit Card Fees"));
  await page.getByLabel("Revenue Account").selectOption({ label: "4000 - Sales/Revenue" });
  await page.getByLabel("Returns & Allowances").selectOption({ label: "4300 - Returns & Allowances" });
  await page.getByLabel("Stripe Fees Account").selectOption({ label: "6040 - Credit Card Fees" });
  await page.locator('input[type="file"]').setInputFiles(fixturePath("stripe_payout", payoutFile));
  await page.getByRole("button", { name: "Preview" }).click();

  await counterText(page, "12 of 12 rows to import");
  const heads = await page.locator("thead").first().locator("th").allInnerTexts();
  assert.deepEqual(heads.map((h) => h.trim()).slice(1), [
    "Date",
    "Description",
    "Gross",
    "Fee",
    "Net",
    "Type",
    "Category (optional)",
    "Status",
  ]);
  assert.equal(await page.getByLabel("Set all categories to:").count(), 0);
  const charge = previewRow(page, "cogino.inimanes@cabular.vi");
  assert.match(await charge.innerText(), /2023-10-11[\s\S]*\$100\.00[\s\S]*\$5\.00[\s\S]*\$95\.00[\s\S]*charge/);
  assert.equal(await shownCategory(categoryPicker(charge)), "4000 - Sales/Revenue");
  const reserved = previewRow(page, "Reserved Funds");
  assert.equal(await reserved.count(), 6);
  assert.equal(await shownCategory(categoryPicker(reserved.first())), "Categorize later", "a reserve hold is no sale");

  const summary = page.getByRole("region", { name: "Import Summary" });
  const summaryRows = async () =>
    (await summary.locator("tbody tr").allInnerTexts()).map((text) => text.split(/\s+/).filter(Boolean).join(" "));
  assert.deepEqual(await summaryRows(), [
    "charge 6 $618.75 $21.38 $597.37",
    "other 6 $93.82 $0.00 $93.82",
    "Total 12 $712.57 $21.38 $691.19",
  ]);
  await previewRow(page, "shabultianimum@opror.cut").getByRole("checkbox").uncheck();
  await counterText(page, "11 of 12 rows to import");
  assert.deepEqual(await summaryRows(), [
    "charge 5 $306.93 $12.71 $294.22",
    "other 6 $93.82 $0.00 $93.82",
    "Total 11 $400.75 $12.71 $388.04",
  ]);

  // The file is not in dollars: importing waits for the user to accept its figures as dollars.
  const importButton = page.getByRole("button", { name: "Import 11 Transactions" });
  await page.getByText("amounts are in TES; this book is kept in US dollars").waitFor();
  assert.ok(await importButton.isDisabled());
  await page.getByLabel("Import these amounts as US dollars anyway").check();
  const sent = await commitBody(page, () => importButton.click());
  assert.equal(sent.format, "stripe_payout");
  assert.equal(sent.fee_account_id, ids["6040"]);
  assert.equal(sent.allow_currency, true);
  assert.deepEqual(
    pick(
      sent.rows.find((row) => row.description.endsWith("cogino.inimanes@cabular.vi")),
      ["gross", "fee", "amount", "contra_account_id", "skip"],
    ),
    {
      gross: 10000,
      fee: 500,
      amount: 9500,
      contra_account_id: ids["4000"],
      skip: false,
    },
  );
  assert.ok(sent.rows.every((row) => row.currency === "tes"));
  // The reserve rows wait in the categorizing queue.
  await page.waitForURL((url) => url.pathname === "/categorize");

  const entries = await entriesOf(stripe);
  assert.equal(entries.length, 11);
  const posted = entries.find((entry) => entry.memo.endsWith("cogino.inimanes@cabular.vi"));
  assert.deepEqual(
    posted.lines.map((line) => [line.account_code, line.debit, line.credit, line.memo]).sort(),
    [
      ["1030", 9500, 0, posted.memo],
      ["4000", 0, 10000, posted.memo],
      ["6040", 500, 0, "Stripe processing fee"],
    ].sort(),
  );
});

test("a file whose dates read both ways asks for the date order before showing amounts", async (t) => {
  const page = await app.newPage(t);
  await page.goto("/import");
  await page.getByLabel("Bank/CC Account").selectOption({ label: "1010 - Checking" });
  await page.getByLabel("Format").selectOption({ label: "Generic CSV" });
  await page.locator('input[type="file"]').setInputFiles(fixturePath("generic", "hledger-bankofireland-checking-debit-credit.csv"));

  const question = page.getByRole("alert").filter({ hasText: "read both month first and day first" });
  await question.waitFor();
  const preview = page.getByRole("button", { name: "Preview" });
  assert.ok(await preview.isDisabled(), "no amounts until the order is chosen");
  assert.equal(await page.getByLabel("Date order").inputValue(), "auto");

  await page.getByLabel("Date order").selectOption({ label: "Day first (DD/MM/YYYY)" });
  assert.equal(await question.count(), 0);
  await preview.click();
  await counterText(page, "2 of 2 rows to import");
  assert.match(await previewRow(page, "LODGMENT").innerText(), /2012-12-07/);
});

test("a long preview pages by 100 rows and selects page by page", async (t) => {
  const lines = ["Date,Description,Amount"];
  for (let i = 1; i <= 250; i++) lines.push(`2024-02-${String((i % 28) + 1).padStart(2, "0")},Paging row ${i},-${i}.00`);
  const page = await app.newPage(t);
  await page.goto("/import");
  await page.getByLabel("Format").selectOption({ label: "Generic CSV" });
  await page.getByLabel("Bank/CC Account").selectOption({ label: "1020 - Savings" });
  await page
    .locator('input[type="file"]')
    .setInputFiles({ name: "paging.csv", mimeType: "text/csv", buffer: Buffer.from(lines.join("\n")) });
  assert.ok(await page.getByRole("radio", { name: "Single column" }).isChecked());
  await page.getByRole("button", { name: "Preview" }).click();

  await page.getByText("Page 1 of 3 (250 rows)").waitFor();
  assert.equal(await page.locator("tbody tr").count(), 100);
  await page.getByRole("button", { name: "Deselect Page" }).click();
  await counterText(page, "150 of 250 rows to import");
  assert.equal(await page.getByLabel("Include page").isChecked(), false);

  await page.getByRole("button", { name: "Next" }).click();
  await page.getByText("Page 2 of 3 (250 rows)").waitFor();
  await previewRow(page, "Paging row 101").waitFor();
  assert.equal(await page.getByLabel("Include page").isChecked(), true, "the next page kept its rows");
  await page.getByRole("button", { name: "Next" }).click();
  await page.getByText("Page 3 of 3 (250 rows)").waitFor();
  assert.equal(await page.locator("tbody tr").count(), 50);
  assert.ok(await page.getByRole("button", { name: "Next" }).isDisabled());
  await page.getByLabel("Include page").uncheck();
  await counterText(page, "100 of 250 rows to import");

  await page.getByRole("button", { name: "Previous" }).click();
  await previewRow(page, "Paging row 150").getByRole("checkbox").uncheck();
  await counterText(page, "99 of 250 rows to import");
  assert.equal(await page.getByLabel("Include page").evaluate((box) => box.indeterminate), true);
  await page.getByRole("button", { name: "Select All", exact: true }).click();
  await counterText(page, "250 of 250 rows to import");
  await page.getByRole("button", { name: "Deselect All" }).click();
  await counterText(page, "0 of 250 rows to import");
  assert.ok(await page.getByRole("button", { name: "Import 0 Transactions" }).isDisabled());

  // Cancel drops the preview and, for a generic file, its columns: a new file starts over.
  await page.getByRole("button", { name: "Cancel" }).click();
  assert.equal(await page.locator("tbody tr").count(), 0);
  assert.equal(await page.getByRole("heading", { name: "Map Columns" }).count(), 0);
  await page.getByText("Choose file...").waitFor();
  assert.equal((await entriesOf(ids["1020"])).length, 0, "nothing was imported");
});

// Two rules learned from categorizing imported rows: a single one for the coffee shop, a split one for the store.
const coffeeMemo = "SQ *BLUE BOTTLE COFFEE 03/14";
const storeMemo = "Home Depot #0412";
let learned;
function learnRules() {
  learned ??= (async () => {
    const csv = `Date,Description,Amount\n2024-03-14,${coffeeMemo},-4.50\n2024-03-15,${storeMemo},-100.00\n`;
    await importThroughApi("learn.csv", csv, "generic", ids["1010"], () => null);
    const queue = await app.api("GET", "/uncategorized");
    const lineOf = (memo) => queue.find((row) => row.memo === memo).line_id;
    await app.api("PATCH", `/uncategorized/${lineOf(coffeeMemo)}`, { account_id: ids["6450"], memo: "" });
    await app.api("POST", `/uncategorized/${lineOf(storeMemo)}/split`, {
      splits: [
        { account_id: ids["6500"], amount: 6000, memo: "" },
        { account_id: ids["6750"], amount: 4000, memo: "" },
      ],
    });
    const rules = await app.api("GET", "/rules");
    return {
      coffee: rules.find((rule) => rule.normalized_memo === "SQ *BLUE BOTTLE COFFEE"),
      store: rules.find((rule) => rule.normalized_memo === storeMemo),
    };
  })();
  return learned;
}

test("rules suggest categories in the preview; a split rule can be turned down", async (t) => {
  await learnRules();
  const csv = `Date,Description,Amount\n2024-04-14,${coffeeMemo},-5.25\n2024-04-15,${storeMemo},-80.00\n2024-04-16,BLUE BOTTLE,-3.00\n2024-04-17,Corner Kiosk,-2.00\n`;
  const page = await app.newPage(t);
  await page.goto("/import");
  await page.getByLabel("Format").selectOption({ label: "Generic CSV" });
  await page.getByLabel("Bank/CC Account").selectOption({ label: "1010 - Checking" });
  await page.locator('input[type="file"]').setInputFiles({ name: "suggest.csv", mimeType: "text/csv", buffer: Buffer.from(csv) });
  await page.getByRole("button", { name: "Preview" }).click();

  await counterText(page, "4 of 4 rows to import (2 auto-categorized) (1 fuzzy-suggested)");
  const coffee = previewRow(page, coffeeMemo);
  assert.equal(await shownCategory(categoryPicker(coffee)), "6450 - Meals & Entertainment");
  assert.equal(await coffee.getByTitle("Meals & Entertainment").innerText(), "Auto");
  const fuzzy = previewRow(page, "BLUE BOTTLE").filter({ hasNotText: "COFFEE" });
  assert.equal(await shownCategory(categoryPicker(fuzzy)), "6450 - Meals & Entertainment");
  assert.equal(await fuzzy.getByTitle("Meals & Entertainment (~67% match)").innerText(), "Fuzzy");
  const plain = previewRow(page, "Corner Kiosk");
  assert.equal(await shownCategory(categoryPicker(plain)), "Categorize later");
  assert.equal((await plain.locator("td").last().innerText()).trim(), "");

  const store = previewRow(page, storeMemo);
  assert.equal(await categoryPicker(store).count(), 0, "the split rule stands in for a category");
  assert.match(await store.innerText(), /Auto-split[\s\S]*Auto-split/);
  await store.getByTitle("Dismiss auto-split and categorize manually").click();
  assert.equal(await shownCategory(categoryPicker(store)), "Categorize later");
  await counterText(page, "4 of 4 rows to import (1 auto-categorized) (1 fuzzy-suggested)");

  const sent = await commitBody(page, () => page.getByRole("button", { name: "Import 4 Transactions" }).click());
  const byMemo = Object.fromEntries(sent.rows.map((row) => [row.description, row]));
  assert.equal(byMemo[storeMemo].no_auto_rule, true);
  assert.equal(byMemo[storeMemo].contra_account_id, null);
  assert.ok(!("no_auto_rule" in byMemo[coffeeMemo]));
  assert.equal(byMemo["BLUE BOTTLE"].contra_account_id, ids["6450"]);
  await page.waitForURL((url) => url.pathname === "/categorize");
  const storeEntry = (await entriesOf(ids["1010"])).find((entry) => entry.date === "2024-04-15");
  assert.deepEqual(storeEntry.lines.map((line) => line.account_code).sort(), ["1010", "9000"], "the split rule was not applied");
});

test("rules are searched, changed to a single account and deleted in place", async (t) => {
  const { coffee, store } = await learnRules();
  // The earlier tests' hand-picked preview categories taught rules of their own; this screen shows these two.
  for (const rule of await app.api("GET", "/rules")) {
    if (rule.id !== coffee.id && rule.id !== store.id) await app.api("DELETE", `/rules/${rule.id}`);
  }
  // The coffee rule places a new row by itself, which counts a hit.
  await importThroughApi("hit.csv", `Date,Description,Amount\n2024-05-14,${coffeeMemo},-6.00\n`, "generic", ids["1010"], () => null);

  const page = await app.newPage(t);
  await page.goto("/rules");
  await page.getByRole("heading", { name: "Auto-Categorization Rules" }).waitFor();
  const ruleRow = (pattern) => page.locator("tbody tr").filter({ has: page.getByTitle(pattern, { exact: true }) });
  const coffeeRow = ruleRow(coffee.normalized_memo);
  const storeRow = ruleRow(store.normalized_memo);
  await coffeeRow.waitFor();

  const cells = async (row) => (await row.locator("td").allInnerTexts()).map((text) => text.trim());
  const today = await page.evaluate(() => new Date().toLocaleDateString());
  assert.deepEqual((await cells(coffeeRow)).slice(0, 5), ["SQ *BLUE BOTTLE COFFEE", "Meals & Entertainment", "Single", "1", today]);
  assert.deepEqual((await cells(storeRow)).slice(0, 5), [
    storeMemo,
    "Office Supplies (60%)\nRepairs & Maintenance (40%)",
    "Split",
    "0",
    "Never",
  ]);
  await coffeeRow.getByTitle("Click to edit").waitFor();

  const search = page.getByPlaceholder("Search rules...");
  await search.fill("repairs");
  await storeRow.waitFor();
  assert.equal(await page.locator("tbody tr").count(), 1, "a split part's account matches");
  await search.fill("blue bottle");
  await coffeeRow.waitFor();
  assert.equal(await page.locator("tbody tr").count(), 1);
  await search.fill("nothing like it");
  await page.getByText('No rules match "nothing like it"').waitFor();
  await search.fill("");

  // Editing a split rule makes it a single-account rule; Cancel keeps what was there.
  await storeRow.getByTitle("Click to change to a single-account rule").click();
  const choice = storeRow.getByLabel("Account");
  assert.equal(await choice.inputValue(), "0");
  assert.ok(await storeRow.getByRole("button", { name: "Save" }).isDisabled());
  await choice.selectOption({ label: "6500 - Office Supplies" });
  await storeRow.getByRole("button", { name: "Save" }).click();
  await storeRow.getByTitle("Click to edit").getByText("Office Supplies", { exact: true }).waitFor();
  assert.equal((await cells(storeRow))[2], "Single");
  const changed = (await app.api("GET", "/rules")).find((rule) => rule.id === store.id);
  assert.equal(changed.rule_type, "single");
  assert.equal(changed.account_id, ids["6500"]);
  assert.ok(!("splits" in changed));

  await coffeeRow.getByTitle("Click to edit").click();
  assert.equal(await coffeeRow.getByLabel("Account").inputValue(), String(ids["6450"]));
  await coffeeRow.getByLabel("Account").selectOption({ label: "6850 - Travel" });
  await coffeeRow.getByRole("button", { name: "Cancel" }).click();
  await coffeeRow.getByTitle("Click to edit").getByText("Meals & Entertainment", { exact: true }).waitFor();

  // Deleting asks in place first.
  await coffeeRow.getByTitle("Delete rule").click();
  await coffeeRow.getByRole("button", { name: "Cancel" }).click();
  await coffeeRow.getByTitle("Delete rule").waitFor();
  await coffeeRow.getByTitle("Delete rule").click();
  await coffeeRow.getByRole("button", { name: "Confirm" }).click();
  await coffeeRow.waitFor({ state: "detached" });
  assert.deepEqual(
    (await app.api("GET", "/rules")).map((rule) => rule.id),
    [store.id],
  );

  await storeRow.getByTitle("Delete rule").click();
  await storeRow.getByRole("button", { name: "Confirm" }).click();
  await page.getByText("No rules yet").waitFor();
  assert.equal(await page.getByPlaceholder("Search rules...").count(), 0);
});
