// The reconcile screen: dated lines in statement order, figures that stay in view, earlier statements.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp, typeMoney } from "./harness.mjs";

let app;
before(async () => {
  app = await startApp();
});
after(() => app?.stop());

// One entry moving `cents` into (positive) or out of (negative) `bank` against `other`; imports write
// the memo on the entry only, so the line memo is empty unless given.
function post(bank, other, date, memo, cents, lineMemo = "") {
  const into = cents > 0;
  const amount = Math.abs(cents);
  return app.api("POST", "/journal-entries", {
    date,
    memo,
    lines: [
      { account_id: bank, debit: into ? amount : 0, credit: into ? 0 : amount, memo: lineMemo },
      { account_id: other, debit: into ? 0 : amount, credit: into ? amount : 0, memo: "" },
    ],
  });
}

const day = (n) => `2024-05-${String(n).padStart(2, "0")}`;

test("a long statement is ticked by date with its figures in view, then found among earlier ones", async (t) => {
  const bank = (await app.api("POST", "/accounts", { code: "1090", name: "Scroll Bank", account_type: "asset" })).id;
  const equity = await app.accountId("3000");
  // Posted newest first: the screen orders by date, not by when lines were written.
  for (let n = 30; n >= 1; n--) await post(bank, equity, day(n), `DEPOSIT ${n}`, 1000 * n);
  await post(bank, equity, day(15), "CARD FEE", -250, "Monthly fee");
  const june = await post(bank, equity, "2024-06-03", "JUNE DEPOSIT", 7000);
  // Cleared ahead of time for the June statement; finishing May must leave it so.
  await app.api("PATCH", `/journal-lines/${june.lines[0].id}/recon`);

  const page = await app.newPage(t);
  await page.goto("/reconcile");
  await page.getByLabel("Account", { exact: true }).selectOption({ label: "1090 - Scroll Bank" });
  await page.getByLabel("Statement Date").fill("2024-05-31");
  const total = (1000 * 30 * 31) / 2 - 250;
  await typeMoney(page.getByLabel("Statement Ending Balance (in dollars)"), String(total / 100));
  await page.getByRole("button", { name: "Start Reconciliation" }).click();

  const statement = page.locator("table").first();
  await statement.getByLabel("Cleared: DEPOSIT 1", { exact: true }).waitFor();
  const rows = statement.locator("tbody tr");
  assert.equal(await rows.count(), 31);
  const cells = async (i) => (await rows.nth(i).locator("td").allInnerTexts()).map((text) => text.trim());
  assert.deepEqual(await cells(0), ["", day(1), "DEPOSIT 1", "$10.00", ""]);
  // Same day: the entry written first comes first; the line's own memo wins over the entry's.
  assert.deepEqual(await cells(14), ["", day(15), "DEPOSIT 15", "$150.00", ""]);
  assert.deepEqual(await cells(15), ["", day(15), "Monthly fee", "", "$2.50"]);
  assert.deepEqual(await cells(30), ["", day(30), "DEPOSIT 30", "$300.00", ""]);

  const later = page.getByRole("region", { name: "After the statement date" });
  assert.deepEqual(
    (await later.locator("tbody tr td").allInnerTexts()).map((text) => text.trim()),
    ["cleared", "2024-06-03", "JUNE DEPOSIT", "$70.00", ""],
  );
  assert.equal(await later.getByRole("checkbox").count(), 0, "not ticked for this statement");

  // Tick every line from the top down; the figures stay on screen while the list scrolls past them.
  const main = page.locator("main");
  const difference = page.getByRole("group", { name: "Difference" });
  const viewport = page.viewportSize();
  for (const box of await statement.getByRole("checkbox").all()) await box.check();
  await difference.getByText("$0.00").waitFor();
  await main.evaluate((element) => element.scrollTo(0, element.scrollHeight));
  assert.ok((await main.evaluate((element) => element.scrollTop)) > 300, "the list is long enough to scroll");
  for (const label of ["Statement Balance", "Cleared Balance", "Difference"]) {
    const shown = await page.getByRole("group", { name: label }).boundingBox();
    assert.ok(shown && shown.y >= 0 && shown.y + shown.height <= viewport.height, `${label} in view: ${JSON.stringify(shown)}`);
  }
  await statement.getByLabel("Cleared: DEPOSIT 30", { exact: true }).uncheck();
  await difference.getByText("$300.00").waitFor();
  assert.ok(await difference.isVisible());
  await statement.getByLabel("Cleared: DEPOSIT 30", { exact: true }).check();

  await page.getByRole("button", { name: "Finish" }).click();
  await page.getByText("Reconciliation complete!").waitFor();
  const ledger = await app.api("GET", `/accounts/${bank}/ledger?per_page=100`);
  const statusOf = Object.fromEntries(ledger.data.map((row) => [row.entry_memo, row.recon_status]));
  assert.equal(statusOf["DEPOSIT 30"], "reconciled");
  assert.equal(statusOf["JUNE DEPOSIT"], "cleared", "the later tick survives finishing");

  // The finished statement is listed for the account, with an open June one to resume.
  await app.api("POST", "/reconciliations", { account_id: bank, statement_date: "2024-06-30", statement_bal: total + 7000 });
  await page.getByLabel("Account", { exact: true }).selectOption({ label: "1090 - Scroll Bank" });
  const history = page.getByRole("region", { name: "Earlier reconciliations" });
  const historyRows = history.locator("tbody tr");
  await historyRows.nth(1).waitFor();
  assert.match(await historyRows.nth(0).innerText(), /2024-06-30\s+\$4,717\.50\s+Open\s+Resume/);
  assert.match(await historyRows.nth(1).innerText(), /2024-05-31\s+\$4,647\.50\s+Reconciled \d{4}-\d{2}-\d{2}/);
  assert.equal(await historyRows.nth(1).getByRole("button").count(), 0);

  await historyRows.nth(0).getByRole("button", { name: "Resume" }).click();
  await page.getByText("Statement date 2024-06-30").waitFor();
  await page.getByLabel("Cleared: JUNE DEPOSIT").waitFor();
  assert.equal(await page.getByLabel("Cleared: JUNE DEPOSIT").isChecked(), true);
  assert.match(await page.getByRole("group", { name: "Difference" }).innerText(), /\$0\.00/);
});
