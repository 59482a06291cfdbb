// The imports screen: a statement imported by mistake is undone with its confirmation, every screen showing
// the book without it, and the same file imports again as if for the first time.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { startApp } from "./harness.mjs";

const bankFile = "walletwhisper-chase-checking-Chase5678_Activity.CSV";
const bankPath = fileURLToPath(new URL(`../tests/fixtures/statements/chase_checking/${bankFile}`, import.meta.url));

let app;
before(async () => {
  app = await startApp();
});
after(() => app?.stop());

// Waits until the sidebar's Categorize badge shows `count` (no badge for 0). The badge also reloads by
// itself every 30 s: a change that must reload it at once is given less time than that.
function badgeShows(page, count, timeout = 30_000) {
  return page.waitForFunction(
    (n) => {
      const link = [...document.querySelectorAll("nav a")].find((a) => a.textContent.trim().startsWith("Categorize"));
      const badge = link?.textContent.match(/(\d+)\s*$/);
      return (badge ? Number(badge[1]) : 0) === n;
    },
    count,
    { timeout },
  );
}

// Opens the account's ledger through the navigation, so what the page already read stays cached.
async function openLedger(page, accountId) {
  await page.locator("nav").getByRole("link", { name: "Accounts", exact: true }).click();
  await page.getByRole("link", { name: "Checking", exact: true }).click();
  await page.waitForURL((url) => url.pathname === `/accounts/${accountId}/ledger`);
}

// Previews the bank file on Checking from the import screen, reached through the navigation.
async function previewBankFile(page) {
  await page.locator("nav").getByRole("link", { name: "Import", exact: true }).click();
  await page.getByRole("heading", { name: "Import Transactions" }).waitFor();
  await page.getByLabel("Bank/CC Account").selectOption({ label: "1010 - Checking" });
  await page.locator('input[type="file"]').setInputFiles(bankPath);
  await page.getByRole("button", { name: "Preview" }).click();
}

test("a wrong import is undone from the imports screen and imports again as new", async (t) => {
  const checking = await app.accountId("1010");
  const page = await app.newPage(t);
  await page.goto("/");

  await previewBankFile(page);
  await page.getByText("10 of 10 rows to import", { exact: true }).waitFor();
  await page.getByRole("button", { name: "Import 10 Transactions" }).click();
  // Nothing was categorized, so the queue comes next, with the import's notice.
  await page.waitForURL((url) => url.pathname === "/categorize");
  await page.getByRole("status").getByText("Imported 10 transactions", { exact: true }).waitFor();
  await badgeShows(page, 10);

  await page.locator("nav").getByRole("link", { name: "Imports", exact: true }).click();
  await page.getByRole("heading", { name: "Imports" }).waitFor();
  const lit = page.locator('nav a[aria-current="page"]');
  assert.deepEqual(await lit.allInnerTexts(), ["Imports"], "only Imports is lit, not Import beside it");

  // The ledger is read once with the import in it, so the undo must make it stale.
  await openLedger(page, checking);
  await page.locator("tbody tr").filter({ hasText: "CON EDISON" }).waitFor();
  assert.equal(await page.locator("tbody tr").count(), 10);
  await page.locator("nav").getByRole("link", { name: "Imports", exact: true }).click();

  const [item] = await app.api("GET", "/imports");
  const row = page.locator("tbody tr").filter({ hasText: bankFile });
  const cells = (await row.locator("td").allInnerTexts()).map((text) => text.trim());
  const importedAt = new Date(`${item.imported_at.replace(" ", "T")}Z`);
  const local = `${importedAt.getFullYear()}-${String(importedAt.getMonth() + 1).padStart(2, "0")}-${String(importedAt.getDate()).padStart(2, "0")}`;
  assert.match(cells[0], new RegExp(`^${local} \\d\\d:\\d\\d$`), "local date and time");
  assert.deepEqual(cells.slice(1), [bankFile, "Checking", "Chase Checking", "10", "10", "Undo import"]);

  // A reversal keeps the import; the dialog says so, and the user deletes the reversal first.
  const [con] = (await app.api("GET", `/journal-entries?account_id=${checking}&per_page=50`)).data.filter((entry) =>
    entry.memo.startsWith("CON EDISON"),
  );
  const reversal = await app.api("POST", `/journal-entries/${con.id}/reverse`);
  await row.getByRole("button", { name: "Undo import" }).click();
  const dialog = page.getByRole("dialog");
  await dialog.getByText(`Undo the import of ${bankFile}? Its 10 entries will be deleted from the book.`).waitFor();
  await dialog.getByRole("button", { name: "Undo import" }).click();
  await dialog
    .getByRole("alert")
    .getByText(`entry ${con.id} of import ${item.id} was reversed by entry ${reversal.id}`, { exact: true })
    .waitFor();
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await app.api("DELETE", `/journal-entries/${reversal.id}`);

  await row.getByRole("button", { name: "Undo import" }).click();
  await dialog.getByRole("button", { name: "Undo import" }).click();
  await page.getByRole("status").getByText(`The import of ${bankFile} was undone: 10 entries deleted.`).waitFor();
  await page.getByText("No imports yet").waitFor();
  assert.equal(await dialog.count(), 0);
  await badgeShows(page, 0, 5_000);

  // The ledger read before the undo is read again, and empty.
  await openLedger(page, checking);
  await page.getByText("No transactions").waitFor();
  assert.equal((await app.api("GET", "/uncategorized/count")).count, 0);

  // The statement is new to the book again.
  await previewBankFile(page);
  await page.getByText("10 of 10 rows to import", { exact: true }).waitFor();
  assert.equal(await page.locator("tbody tr").filter({ hasText: "Duplicate" }).count(), 0);
  await page.getByRole("button", { name: "Import 10 Transactions" }).click();
  await page.waitForURL((url) => url.pathname === "/categorize");
  await badgeShows(page, 10);
});
