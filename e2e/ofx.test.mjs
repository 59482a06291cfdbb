// Bank downloads and remembered mappings: a download holding a bank and a card statement is imported with no
// mapping step and a balance that reconciles, a later download of the same period is flagged row by row, and a
// generic layout mapped once is mapped for the user the next time.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { nextRequest, startApp } from "./harness.mjs";

let app;
// Account ids of the book by code.
let ids;
before(async () => {
  app = await startApp();
  ids = await app.accountIds();
});
after(() => app?.stop());

// One STMTTRN of a 1.x download: leaf tags are not closed.
function transaction({ date, amount, fitid, name, memo }) {
  const memoTag = memo ? `<MEMO>${memo}` : "";
  return `<STMTTRN><TRNTYPE>${amount.startsWith("-") ? "DEBIT" : "CREDIT"}<DTPOSTED>${date}120000[-5:EST]<TRNAMT>${amount}<FITID>${fitid}<NAME>${name}${memoTag}</STMTTRN>`;
}

const status = "<STATUS><CODE>0<SEVERITY>INFO</STATUS>";

// A 1.x download of March: checking ...6789 with the given rows and a closing balance of 1,442.50, then a card
// ...4321 with one purchase.
function marchDownload(checkingRows) {
  return [
    "OFXHEADER:100",
    "DATA:OFXSGML",
    "VERSION:102",
    "SECURITY:NONE",
    "ENCODING:USASCII",
    "CHARSET:1252",
    "COMPRESSION:NONE",
    "OLDFILEUID:NONE",
    "NEWFILEUID:NONE",
    "",
    "<OFX>",
    `<SIGNONMSGSRSV1><SONRS>${status}<DTSERVER>20240401120000<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>`,
    `<BANKMSGSRSV1><STMTTRNRS><TRNUID>1${status}<STMTRS><CURDEF>USD`,
    "<BANKACCTFROM><BANKID>121000248<ACCTID>000123456789<ACCTTYPE>CHECKING</BANKACCTFROM>",
    "<BANKTRANLIST><DTSTART>20240301<DTEND>20240331",
    ...checkingRows.map(transaction),
    "</BANKTRANLIST>",
    "<LEDGERBAL><BALAMT>1442.50<DTASOF>20240331120000</LEDGERBAL>",
    "</STMTRS></STMTTRNRS></BANKMSGSRSV1>",
    `<CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>2${status}<CCSTMTRS><CURDEF>USD`,
    "<CCACCTFROM><ACCTID>4111222233334321</CCACCTFROM>",
    "<BANKTRANLIST><DTSTART>20240301<DTEND>20240331",
    transaction({ date: "20240310", amount: "-80.00", fitid: "CC-1", name: "FUEL STOP" }),
    "</BANKTRANLIST>",
    "<LEDGERBAL><BALAMT>-80.00<DTASOF>20240331</LEDGERBAL>",
    "</CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1>",
    "</OFX>",
    "",
  ].join("\r\n");
}

const marchRows = [
  { date: "20240304", amount: "-45.00", fitid: "MAR-001", name: "CORNER HARDWARE" },
  { date: "20240315", amount: "1500.00", fitid: "MAR-002", name: "PAYROLL ACME", memo: "MARCH" },
  { date: "20240320", amount: "-12,50", fitid: "MAR-003", name: "CITY PARKING" },
];

function previewRows(page) {
  return page.locator("tbody tr");
}

// Chooses `content` as the statement file on the import screen, once Checking is chosen.
async function chooseDownload(page, name, content) {
  await page.goto("/import");
  await page.getByLabel("Bank/CC Account").selectOption({ label: "1010 - Checking" });
  await page.locator('input[type="file"]').setInputFiles({ name, mimeType: "application/x-ofx", buffer: Buffer.from(content) });
  // The format follows the file's content, whatever the list showed before.
  await page.waitForFunction(() => document.querySelector("select")?.value === "ofx");
  assert.equal(await page.getByRole("heading", { name: "Map Columns" }).count(), 0, "a download needs no mapping");
}

// Previews the chosen download, looks at its card statement, then picks its checking statement.
async function previewChecking(page) {
  await page.getByRole("button", { name: "Preview" }).click();
  const statement = page.getByLabel("This file holds 2 statements. Statement to import");
  await statement.waitFor();
  const options = (await statement.locator("option:not([disabled])").allInnerTexts()).map((text) => text.trim());
  assert.equal(options.length, 2);
  assert.match(options[0], /^Bank account .*6789 \(usd, 3 rows\)$/i);
  assert.match(options[1], /^Credit card .*4321 \(usd, 1 row\)$/i);
  assert.equal(await previewRows(page).count(), 0, "no rows before a statement is chosen");
  // Each choice previews its own statement's rows.
  await statement.selectOption("1");
  await previewRows(page).filter({ hasText: "FUEL STOP" }).waitFor();
  assert.equal(await previewRows(page).count(), 1);
  await statement.selectOption("0");
  await previewRows(page).filter({ hasText: "CORNER HARDWARE" }).waitFor();
}

test("a bank download imports without a mapping, reconciles, and a later download of it is all duplicates", async (t) => {
  const checking = ids["1010"];
  const page = await app.newPage(t);

  await chooseDownload(page, "march.qfx", marchDownload(marchRows));
  await previewChecking(page);
  await page.getByText("3 of 3 rows to import", { exact: true }).waitFor();
  await page.getByText("Balance check: matches the bank's balance of $1,442.50 on 2024-03-31", { exact: true }).waitFor();
  assert.equal(await previewRows(page).filter({ hasText: "PAYROLL ACME MARCH" }).count(), 1);

  const committed = nextRequest(page, "POST", "/imports/commit");
  await page.getByRole("button", { name: "Import 3 Transactions" }).click();
  const commit = (await committed).postDataJSON();
  assert.equal(commit.format, "ofx");
  assert.equal(commit.account_id, checking);
  assert.deepEqual(
    commit.rows.map((row) => [row.date, row.amount, row.fitid]),
    [
      ["2024-03-04", -4500, "MAR-001"],
      ["2024-03-15", 150000, "MAR-002"],
      ["2024-03-20", -1250, "MAR-003"],
    ],
  );
  assert.equal(commit.mapping, undefined, "only generic files send a mapping");
  await page.waitForURL((url) => url.pathname === "/categorize");
  const [listed] = await app.api("GET", "/imports");
  assert.equal(listed.format, "ofx");
  assert.equal(listed.filename, "march.qfx");

  // The bank renamed a payee between the two downloads: its id still names the row.
  const again = marchRows.map((row) => (row.fitid === "MAR-001" ? { ...row, name: "CORNER HARDWARE #12" } : row));
  await chooseDownload(page, "march-again.qfx", marchDownload(again));
  await previewChecking(page);
  await page.getByText("0 of 3 rows to import (3 duplicates)", { exact: true }).waitFor();
  assert.equal(await previewRows(page).filter({ hasText: "Duplicate" }).count(), 3);
  assert.equal(await previewRows(page).filter({ hasText: "CORNER HARDWARE #12" }).count(), 1);
  // The book now holds the rows, so the balance still agrees with nothing new added.
  await page.getByText("Balance check: matches the bank's balance of $1,442.50 on 2024-03-31", { exact: true }).waitFor();
  assert.ok(await page.getByRole("button", { name: "Import 0 Transactions" }).isDisabled());
});

// A layout the server cannot guess: every column is chosen by hand, dates read day first.
const layoutHeader = "Booked,Narrative,Value,Reference";

async function chooseGeneric(page, name, rows) {
  const csv = [layoutHeader, ...rows].join("\n");
  await page.goto("/import");
  await page.locator('input[type="file"]').setInputFiles({ name, mimeType: "text/csv", buffer: Buffer.from(csv) });
  await page.getByRole("heading", { name: "Map Columns" }).waitFor();
}

async function chosenColumns(page) {
  const columns = {};
  for (const label of ["Date", "Description", "Amount", "Date order", "Bank/CC Account"]) {
    columns[label] = await page.getByLabel(label, { exact: true }).inputValue();
  }
  return columns;
}

test("a generic layout mapped once is mapped, dated and sent to the same account the next time", async (t) => {
  const savings = ids["1020"];
  const page = await app.newPage(t);
  const remembered = page.getByText("Mapping remembered from your last import of this layout", { exact: true });

  await chooseGeneric(page, "first.csv", ["03/05/2024,TOWN LIBRARY,-4.00,A1", "04/05/2024,INTEREST,1.25,A2"]);
  assert.equal(await page.getByLabel("Format").inputValue(), "generic");
  assert.equal(await remembered.count(), 0, "nothing remembered before the first commit");
  await page.getByLabel("Bank/CC Account").selectOption({ label: "1020 - Savings" });
  await page.getByLabel("Date", { exact: true }).selectOption("Booked");
  await page.getByLabel("Description", { exact: true }).selectOption("Narrative");
  await page.getByLabel("Amount", { exact: true }).selectOption("Value");
  await page.getByLabel("Date order").selectOption({ label: "Day first (DD/MM/YYYY)" });
  await page.getByRole("button", { name: "Preview" }).click();
  await page.getByText("2 of 2 rows to import", { exact: true }).waitFor();
  const committed = nextRequest(page, "POST", "/imports/commit");
  await page.getByRole("button", { name: "Import 2 Transactions" }).click();
  assert.deepEqual((await committed).postDataJSON().mapping, {
    headers: ["Booked", "Narrative", "Value", "Reference"],
    date_col: "Booked",
    desc_col: "Narrative",
    amount_col: "Value",
    debit_col: "",
    credit_col: "",
    date_format: "dmy",
  });
  await page.waitForURL((url) => url.pathname === "/categorize");

  // The same layout again, chosen on a fresh screen: nothing to map, no account to choose.
  await chooseGeneric(page, "second.csv", ["06/05/2024,TOWN LIBRARY,-2.00,A3", "07/05/2024,CORNER CAFE,-3.50,A4"]);
  await remembered.waitFor();
  assert.deepEqual(await chosenColumns(page), {
    Date: "Booked",
    Description: "Narrative",
    Amount: "Value",
    "Date order": "dmy",
    "Bank/CC Account": String(savings),
  });
  await page.getByRole("button", { name: "Preview" }).click();
  await page.getByText("2 of 2 rows to import", { exact: true }).waitFor();
  await previewRows(page).filter({ hasText: "2024-05-07" }).filter({ hasText: "CORNER CAFE" }).waitFor();
  await page.getByRole("button", { name: "Import 2 Transactions" }).click();
  await page.waitForURL((url) => url.pathname === "/categorize");

  const entries = (await app.api("GET", `/journal-entries?account_id=${savings}&per_page=50`)).data;
  assert.deepEqual(entries.map((entry) => entry.date).sort(), ["2024-05-03", "2024-05-04", "2024-05-06", "2024-05-07"]);
});
