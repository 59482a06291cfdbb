// Transfers between the business's own accounts: a card payment imported from both statements ends as one
// entry between checking and the card, whether it is paired in the card's preview or merged later in the queue.
import assert from "node:assert/strict";
import { test } from "node:test";
import { categoryPicker, chooseCategory, nextRequest, pick, startApp } from "./harness.mjs";

// Each test on a book of its own: what one leaves in the queue must not change what the other sees.
async function appFor(t) {
  const app = await startApp();
  t.after(() => app.stop());
  return { app, ids: await app.accountIds() };
}

function statement(rows) {
  return ["Date,Description,Amount", ...rows.map((row) => row.join(","))].join("\n");
}

// Every line of the entries touching `accountId`, as [memo, account code, debit, credit], sorted.
async function linesOf(app, accountId) {
  const { data } = await app.api("GET", `/journal-entries?account_id=${accountId}&per_page=500`);
  return data.flatMap((entry) => entry.lines.map((line) => [entry.memo, line.account_code, line.debit, line.credit])).sort();
}

function previewRow(page, text) {
  return page.locator("tbody tr").filter({ hasText: text });
}

test("the card statement's payment pairs with the checking statement's autopay and posts no second entry", async (t) => {
  const { app, ids } = await appFor(t);
  const card = ids["2100"];
  await app.importUncategorized([["2024-03-04", "CARD AUTOPAY", "-500.00"]]);
  const [uncategorized] = await app.api("GET", "/uncategorized");
  assert.equal(uncategorized.memo, "CARD AUTOPAY");

  const page = await app.newPage(t);
  await page.goto("/import");
  await page.getByLabel("Format").selectOption({ label: "Generic CSV" });
  await page.getByLabel("Bank/CC Account").selectOption({ label: "2100 - Credit Card" });
  const csv = statement([
    ["2024-03-07", "PAYMENT THANK YOU", "500.00"],
    ["2024-03-05", "GAS STATION", "-40.00"],
  ]);
  await page.locator('input[type="file"]').setInputFiles({ name: "card.csv", mimeType: "text/csv", buffer: Buffer.from(csv) });
  await page.getByRole("button", { name: "Preview" }).click();

  // Words for a transfer on both sides make a sure match: the row starts paired.
  const counter = page.getByText(/rows to import/);
  await page.getByText("2 of 2 rows to import (1 transfer paired)", { exact: true }).waitFor();
  const payment = previewRow(page, "PAYMENT THANK YOU");
  const badge = payment.getByText("Transfer", { exact: true });
  assert.equal(await badge.getAttribute("title"), "Pairs with CARD AUTOPAY on Checking (2024-03-04)");
  await payment.getByText("Transfer ↔ Checking", { exact: true }).waitFor();
  assert.equal(await categoryPicker(payment).count(), 0, "a paired row takes no category");

  // Un-paired, the row is an ordinary one with the pairing offered again; one click pairs it back.
  await payment.getByTitle("Un-pair and import as a transaction of its own").click();
  await page.getByText("2 of 2 rows to import", { exact: true }).waitFor();
  assert.equal(await badge.count(), 0);
  const offer = payment.getByRole("button", { name: "Pair as transfer ↔ Checking" });
  assert.equal(await offer.getAttribute("title"), "Pairs with CARD AUTOPAY on Checking (2024-03-04)");
  await offer.click();
  assert.equal((await counter.innerText()).trim(), "2 of 2 rows to import (1 transfer paired)");

  await chooseCategory(page, previewRow(page, "GAS STATION"), "6950 - Miscellaneous Expense");
  const [request] = await Promise.all([
    nextRequest(page, "POST", "/imports/commit"),
    page.getByRole("button", { name: "Import 2 Transactions" }).click(),
  ]);
  const sent = request.postDataJSON().rows.map((row) => pick(row, ["description", "contra_account_id", "pair_line_id"]));
  assert.deepEqual(sent, [
    { description: "PAYMENT THANK YOU", contra_account_id: null, pair_line_id: uncategorized.line_id },
    { description: "GAS STATION", contra_account_id: ids["6950"], pair_line_id: undefined },
  ]);
  // Nothing is left to categorize, so the journal comes next.
  await page.waitForURL((url) => url.pathname === "/journal-entries");

  assert.deepEqual(await linesOf(app, card), [
    ["CARD AUTOPAY", "1010", 0, 50000],
    ["CARD AUTOPAY", "2100", 50000, 0],
    ["GAS STATION", "2100", 0, 4000],
    ["GAS STATION", "6950", 4000, 0],
  ]);
  assert.equal((await app.api("GET", "/uncategorized/count")).count, 0);
});

test("both halves already in the queue are merged into one entry", async (t) => {
  const { app, ids } = await appFor(t);
  const card = ids["2100"];
  await app.importUncategorized([["2024-04-04", "CARD AUTOPAY", "-250.00"]]);
  // The card statement goes in without its pairing, as before transfers were recognised.
  const csv = statement([["2024-04-06", "PAYMENT THANK YOU", "250.00"]]);
  const { rows } = await app.previewStatement("card-april.csv", csv, "generic", card);
  await app.api("POST", "/imports/commit", {
    format: "generic",
    account_id: card,
    filename: "card-april.csv",
    rows: rows.map((row) => ({
      ...pick(row, ["date", "description", "amount", "hash"]),
      contra_account_id: null,
      skip: false,
      no_auto_rule: true,
    })),
  });
  assert.equal((await app.api("GET", "/uncategorized/count")).count, 2);

  const queue = await app.api("GET", "/uncategorized");
  const autopayLine = queue.find((line) => line.memo === "CARD AUTOPAY").line_id;
  const paymentLine = queue.find((line) => line.memo === "PAYMENT THANK YOU").line_id;

  const page = await app.newPage(t);
  await page.goto("/categorize");
  const autopay = page.locator("tbody tr").filter({ hasText: "CARD AUTOPAY" });
  await autopay.getByText("Transfer to Credit Card (2024-04-06)", { exact: true }).waitFor();
  await page
    .locator("tbody tr")
    .filter({ hasText: "PAYMENT THANK YOU" })
    .getByText("Transfer from Checking (2024-04-04)", { exact: true })
    .waitFor();

  // The queue is read again once the merge is taken; both halves have left it.
  const reread = page.waitForResponse((r) => r.request().method() === "GET" && new URL(r.url()).pathname === "/api/uncategorized");
  const [request] = await Promise.all([
    nextRequest(page, "POST", `/uncategorized/${autopayLine}/pair`),
    autopay.getByRole("button", { name: "Merge transfer" }).click(),
  ]);
  assert.deepEqual(request.postDataJSON(), { line_id: paymentLine });
  await reread;
  await page.getByText("All transactions are categorized.").waitFor();
  assert.equal(await page.getByRole("alert").count(), 0);
  assert.equal((await app.api("GET", "/uncategorized/count")).count, 0);

  assert.deepEqual(await linesOf(app, card), [
    ["CARD AUTOPAY", "1010", 0, 25000],
    ["CARD AUTOPAY", "2100", 25000, 0],
  ]);
});
