// A month of bookkeeping from an empty book: the first-run panel, the notices that confirm each change (with
// the import's Undo), a saved entry shown in the journal, and the dashboard after switching books.
import assert from "node:assert/strict";
import path from "node:path";
import { readFile } from "node:fs/promises";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { startApp, typeMoney } from "./harness.mjs";

// A checking statement with a running balance: 4,500.00 after a first row of -500.00 opens at 5,000.00.
const bankFile = "walletwhisper-chase-checking-small.csv";
const bankPath = fileURLToPath(new URL(`../tests/fixtures/statements/chase_checking/${bankFile}`, import.meta.url));

let app;
before(async () => {
  app = await startApp();
});
after(() => app?.stop());

function notice(page, text) {
  return page.getByRole("status").getByText(text, { exact: true });
}

async function entriesOf(accountId) {
  return (await app.api("GET", `/journal-entries?account_id=${accountId}&per_page=100`)).data;
}

// The lines of an entry as [account code, debit, credit].
function linesOf(entry, codes) {
  return entry.lines.map((line) => [codes[line.account_id], line.debit, line.credit]);
}

async function codesById() {
  return Object.fromEntries((await app.api("GET", "/accounts")).map((a) => [a.id, a.code]));
}

test("a new book starts on the Get started panel: name, a card with its opening balance, then a first import", async (t) => {
  const page = await app.newPage(t);
  await page.goto("/");
  const panel = page.getByRole("region", { name: "Get started" });
  await panel.waitFor();

  await panel.getByLabel("Name of your business").fill("Fox Bakery");
  await panel.getByRole("button", { name: "Save name" }).click();
  await notice(page, "Business name saved as Fox Bakery").waitFor();

  // A new card takes the next card code and fills the empty row; what it owes opens it.
  await panel.getByLabel("New account name").fill("Business Card");
  await panel.getByLabel("New account kind").selectOption({ label: "Credit card" });
  await panel.getByRole("button", { name: "Add account" }).click();
  await notice(page, "Account 2101 Business Card saved").waitFor();
  assert.equal(await panel.getByLabel("Account", { exact: true }).locator("option:checked").innerText(), "2101 - Business Card");
  await typeMoney(panel.getByLabel("Opening balance"), "120.50");
  await panel.getByLabel("Balance date").fill("2026-09-30");
  await panel.getByRole("button", { name: "Save opening balances" }).click();
  await notice(page, "Opening balances saved: 1 entry").waitFor();

  const ids = await app.accountIds();
  const codes = await codesById();
  const [opening] = await entriesOf(ids["2101"]);
  assert.equal(opening.date, "2026-09-30");
  assert.deepEqual(linesOf(opening, codes), [
    ["2101", 0, 12050],
    ["3000", 12050, 0],
  ]);

  // The panel stays for this visit, so its last step is at hand.
  await panel.getByRole("link", { name: "Import a statement" }).click();
  await page.getByRole("heading", { name: "Import Transactions" }).waitFor();
  const accountField = page.getByLabel("Bank/CC Account");
  const offered = await accountField.locator("option").allInnerTexts();
  assert.ok(offered.includes("1010 - Checking") && offered.includes("2101 - Business Card"), offered.join("\n"));
  assert.ok(!offered.some((label) => /^(1000|3000|4000|6700) /.test(label)), "headings, equity, income and expenses are not offered");

  await accountField.selectOption({ label: "1010 - Checking" });
  await page.locator('input[type="file"]').setInputFiles(bankPath);
  await page.getByRole("button", { name: "Preview" }).click();
  await page.getByText("This statement shows Checking at $5,000.00 on 2026-09-30, before its first row.").waitFor();
  await page.getByRole("button", { name: "Use as opening balance" }).click();
  await page
    .getByRole("status")
    .getByText(/^Opening balance of Checking saved as entry #\d+/)
    .waitFor();
  await page.getByRole("button", { name: "Use as opening balance" }).waitFor({ state: "detached" });
  const [checkingOpening] = await entriesOf(ids["1010"]);
  assert.deepEqual(
    [checkingOpening.date, linesOf(checkingOpening, codes)],
    [
      "2026-09-30",
      [
        ["1010", 500000, 0],
        ["3000", 0, 500000],
      ],
    ],
  );

  await page.getByRole("button", { name: "Import 4 Transactions" }).click();
  await page.waitForURL((url) => url.pathname === "/categorize");
  await notice(page, "Imported 4 transactions").waitFor();

  // The book has entries now: the dashboard shows no panel.
  await page.locator("nav").getByRole("link", { name: "Dashboard", exact: true }).click();
  await page.getByRole("heading", { name: "Quick Actions" }).waitFor();
  assert.equal(await page.getByRole("region", { name: "Get started" }).count(), 0);
});

test("a batch categorize is confirmed; the next import counts its rule and duplicates and is undone from its notice", async (t) => {
  const page = await app.newPage(t);
  await page.goto("/categorize");
  await page.getByLabel("Select CON EDISON NYC ELEC BILL").click();
  await page.getByLabel("Select WHOLEFDS 042 NYC").click();
  await page.getByRole("button", { name: /^Category for selected:/ }).click();
  const search = page.getByPlaceholder("Type to search...");
  await search.fill("utilities");
  await search.press("Enter");
  await page.getByRole("button", { name: "Save (2)" }).click();
  await notice(page, "Categorized 2 transactions").waitFor();

  // The same statement a week later: the four rows seen before, the electricity bill again (its rule now
  // places it) and a new shop.
  const earlier = await readFile(bankPath, "utf8");
  const later = `${earlier.trimEnd()}\nDEBIT,10/08/2026,CON EDISON NYC ELEC BILL,-98.10,ACH,7422.20,,\nDEBIT,10/09/2026,CORNER BAKERY SUPPLY,-40.00,DEBIT_CARD,7382.20,,\n`;
  const laterFile = "checking-october-later.csv";
  await page.locator("nav").getByRole("link", { name: "Import", exact: true }).click();
  const accountField = page.getByLabel("Bank/CC Account");
  await page.locator('input[type="file"]').setInputFiles({ name: laterFile, mimeType: "text/csv", buffer: Buffer.from(later) });
  // The account of the last import of this format is chosen already, once the imports list has come.
  await accountField
    .locator("option:checked")
    .filter({ hasText: /^1010 - Checking$/ })
    .waitFor({ state: "attached" });
  await page.getByRole("button", { name: "Preview" }).click();
  await page.getByRole("button", { name: "Import 2 Transactions" }).click();
  await notice(page, "Imported 2 transactions · 1 categorized by rules · 4 duplicates skipped").waitFor();

  const imports = await app.api("GET", "/imports");
  assert.deepEqual(
    imports.map((item) => item.filename),
    [laterFile, bankFile],
  );
  await page.getByRole("status").getByRole("button", { name: "Undo" }).click();
  await notice(page, `The import of ${laterFile} was undone: 2 entries deleted.`).waitFor();
  assert.deepEqual(
    (await app.api("GET", "/imports")).map((item) => item.filename),
    [bankFile],
  );
});

test("a saved entry opens the journal on its day with the entry pointed out, and its memo is edited in place", async (t) => {
  const page = await app.newPage(t);
  await page.goto("/journal-entries/new");
  await page.getByLabel("Date").fill("2026-10-06");
  await page.getByLabel("Memo", { exact: true }).fill("Owner deposit");
  const rows = page.locator("tbody tr");
  await rows.nth(0).getByLabel("Account").selectOption({ label: "1010 - Checking" });
  await typeMoney(rows.nth(0).getByLabel("Debit"), "250");
  await rows.nth(1).getByLabel("Account").selectOption({ label: "3200 - Owner's Equity" });
  await typeMoney(rows.nth(1).getByLabel("Credit"), "250");
  await page.getByRole("button", { name: "Save Entry" }).click();

  const saved = page.getByRole("status").getByText(/^Entry #\d+ saved/);
  await saved.waitFor();
  const id = Number((await saved.innerText()).match(/#(\d+)/)[1]);
  await page.waitForURL((url) => url.pathname === "/journal-entries" && url.searchParams.get("entry") === String(id));
  assert.equal(await page.getByLabel("from", { exact: true }).inputValue(), "2026-10-06");
  assert.equal(await page.getByLabel("to", { exact: true }).inputValue(), "2026-10-06");
  const card = page.getByRole("article", { name: `Entry #${id}` });
  await card.waitFor();
  assert.equal(await card.getAttribute("aria-current"), "true");
  // Only the day's entries are listed, each with its columns named.
  const listed = await page.getByRole("article").evaluateAll((cards) => cards.map((c) => c.getAttribute("aria-label")));
  const sameDay = (await app.api("GET", "/journal-entries?from=2026-10-06&to=2026-10-06")).data.map((e) => `Entry #${e.id}`);
  assert.deepEqual(listed, sameDay);
  assert.deepEqual(await card.getByRole("columnheader").allInnerTexts(), ["Code", "Account", "Debit", "Credit"]);

  await page.getByRole("status").getByRole("link", { name: "Open" }).click();
  await page.getByRole("heading", { name: `Journal Entry #${id}` }).waitFor();
  await page.getByTitle("Click to edit memo").click();
  await page.getByLabel("Entry memo").fill("Owner deposit for the oven");
  await page.getByLabel("Entry memo").press("Enter");
  await page.getByTitle("Click to edit memo").getByText("Owner deposit for the oven").waitFor();
  await notice(page, `Entry #${id} saved`).waitFor();
  assert.equal((await app.api("GET", `/journal-entries/${id}`)).memo, "Owner deposit for the oven");
});

test("switching books opens the other book on its dashboard", async (t) => {
  const page = await app.newPage(t);
  const book = (await app.api("GET", "/company")).path;
  await app.api("POST", "/company/open", { path: path.join(app.dir, "other.db") });
  await app.api("POST", "/company/open", { path: book });

  await page.goto("/import");
  await page.getByRole("heading", { name: "Import Transactions" }).waitFor();
  await page.getByRole("button", { name: "Switch book" }).click();
  const dialog = page.getByRole("dialog", { name: "Switch Book" });
  await dialog.getByRole("button").filter({ hasText: "other" }).click();
  await page.waitForURL((url) => url.pathname === "/");
  // A new book: the dashboard greets it with the first-run panel, which stays away once dismissed.
  const panel = page.getByRole("region", { name: "Get started" });
  await panel.getByTitle("Dismiss").click();
  await panel.waitFor({ state: "detached" });
  assert.equal((await app.api("GET", "/settings/getting_started_dismissed")).value, "1");
  await page.reload();
  await page.getByRole("heading", { name: "Quick Actions" }).waitFor();
  assert.equal(await panel.count(), 0);
  await app.api("POST", "/company/open", { path: book });
});

test("the preview marks amounts worth a second look", async (t) => {
  const page = await app.newPage(t);
  await page.goto("/import");
  await page.getByLabel("Bank/CC Account").selectOption({ label: "1010 - Checking" });
  const csv =
    "Details,Posting Date,Description,Amount,Type,Balance,Check or Slip #\n" +
    "DEBIT,11/02/2026,TYPED IN A SPREADSHEET,-1.5E+3,ACH,,,\n" +
    "CREDIT,11/03/2026,A SLIPPED DECIMAL,2000000000.00,ACH,,,\n" +
    "DEBIT,11/04/2026,PLAIN ROW,-12.00,ACH,,,\n";
  await page.locator('input[type="file"]').setInputFiles({ name: "odd.csv", mimeType: "text/csv", buffer: Buffer.from(csv) });
  await page.getByRole("button", { name: "Preview" }).click();
  const row = (memo) => page.locator("tbody tr").filter({ hasText: memo });
  await row("TYPED IN A SPREADSHEET").getByText("amount written in scientific notation").waitFor();
  await row("A SLIPPED DECIMAL").getByText("amount over $1,000,000,000").waitFor();
  assert.doesNotMatch(await row("PLAIN ROW").innerText(), /amount (written|over)/);
  await page.getByText("(2 amounts to check)").waitFor();
});

test("an error notice stays until dismissed; a success fades by itself and never takes the focus", async (t) => {
  const page = await app.newPage(t);
  await page.goto("/");
  const backup = page.getByRole("button", { name: "Backup" });

  await page.route("**/api/company/backup", (route) => route.fulfill({ status: 500, json: { error: "disk full" } }));
  await backup.click();
  const failure = page.getByRole("alert").filter({ hasText: "backup failed: disk full" });
  await failure.waitFor();
  // Longer than any success stays.
  await page.waitForTimeout(7_000);
  assert.equal(await failure.count(), 1);
  await failure.getByTitle("Dismiss").click();
  await failure.waitFor({ state: "detached" });

  await page.unroute("**/api/company/backup");
  const download = page.waitForEvent("download");
  await backup.click();
  const name = (await download).suggestedFilename();
  const saved = notice(page, `Backup saved as ${name}`);
  await saved.waitFor();
  assert.equal(await page.evaluate(() => Boolean(document.activeElement?.closest('[role="status"]'))), false);
  await page.mouse.move(0, 0);
  await saved.waitFor({ state: "detached", timeout: 10_000 });
});
