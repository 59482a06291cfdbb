// The categorizing screens on imported statements: the queue, the picker, splits, smart batches, recategorizing.
import assert from "node:assert/strict";
import { test } from "node:test";
import { nextRequest, startApp, typeMoney } from "./harness.mjs";

// Each test gets a fresh book, so queue counts and new account codes start from the default chart.
async function freshApp(t) {
  const app = await startApp();
  t.after(() => app.stop());
  return { app, api: app.api, accountId: app.accountId, page: await app.newPage(t) };
}

// Puts a statement of [date, description, dollars] rows on Checking through the import endpoints,
// every row left on the uncategorized account (rules learned earlier are not applied), and answers
// the queue lines by description.
async function importStatement({ app, api }, rows) {
  await app.importUncategorized(rows);
  const queue = await api("GET", "/uncategorized");
  return new Map(queue.map((line) => [line.memo, line.line_id]));
}

async function queueCount(api) {
  return (await api("GET", "/uncategorized/count")).count;
}

// Waits until the sidebar's Categorize badge shows `count` (no badge for 0).
function badgeShows(page, count) {
  return page.waitForFunction((n) => {
    const link = [...document.querySelectorAll("nav a")].find((a) => a.textContent.trim().startsWith("Categorize"));
    const badge = link?.textContent.match(/(\d+)\s*$/);
    return (badge ? Number(badge[1]) : 0) === n;
  }, count);
}

function rowOf(page, memo) {
  return page.locator("tbody tr").filter({ has: page.getByRole("cell", { name: memo, exact: true }) });
}

// Opens a picker by the start of its name, types `search` and presses the keys given.
async function pick(page, scope, label, search, keys = ["Enter"]) {
  await scope.getByRole("button", { name: new RegExp(`^${label}:`) }).click();
  const field = page.getByPlaceholder("Type to search...");
  await field.fill(search);
  for (const key of keys) await field.press(key);
}

test("a row is categorized with the picker and a note; a refused save puts it back", async (t) => {
  const ctx = await freshApp(t);
  const { page, api, accountId } = ctx;
  const lines = await importStatement(ctx, [
    ["2024-02-01", "PICKER COFFEE", "-4.50"],
    ["2024-02-02", "PICKER TAXI", "-12.00"],
  ]);
  assert.equal(await queueCount(api), 2);
  await page.goto("/categorize");
  await badgeShows(page, 2);
  const row = rowOf(page, "PICKER COFFEE");
  const category = row.getByRole("button", { name: /^Category:/ });
  assert.equal(await category.getAttribute("aria-label"), "Category: Select category...");

  // Typing lights the first match; the arrow moves on; the new-account entry comes last.
  await pick(page, row, "Category", "insur", []);
  const options = page.getByRole("listbox").getByRole("option");
  assert.deepEqual(await options.allInnerTexts(), [
    "6300 - Insurance",
    "6310 - General Liability Insurance",
    "6320 - Workers Comp Insurance",
    '+ Create "insur"',
  ]);
  assert.equal(await options.nth(0).getAttribute("aria-selected"), "true");
  await page.getByPlaceholder("Type to search...").press("ArrowDown");
  await page.getByPlaceholder("Type to search...").press("Enter");
  assert.equal(await category.getAttribute("aria-label"), "Category: 6310 - General Liability Insurance");

  // Escape closes without changing the choice; clearing is offered while nothing is typed.
  await category.click();
  assert.equal(await options.first().innerText(), "Clear selection");
  await page.getByPlaceholder("Type to search...").press("Escape");
  assert.equal(await page.getByRole("listbox").count(), 0);
  assert.equal(await category.getAttribute("aria-label"), "Category: 6310 - General Liability Insurance");
  // Tab closes the list too, and so does a click outside.
  await pick(page, row, "Category", "rent", ["Tab"]);
  await page.getByRole("listbox").waitFor({ state: "detached" });
  await category.click();
  await page.getByRole("heading", { name: "Categorize Transactions" }).click();
  await page.getByRole("listbox").waitFor({ state: "detached" });
  assert.equal(await category.getAttribute("aria-label"), "Category: 6310 - General Liability Insurance");
  await row.getByPlaceholder("Add note...").fill("client lunch");

  await page.route("**/api/uncategorized/*", (route) =>
    route.request().method() === "PATCH"
      ? route.fulfill({ status: 400, contentType: "application/json", body: '{"error":"target account is not active"}' })
      : route.continue(),
  );
  await row.getByRole("button", { name: "Save", exact: true }).click();
  await page.getByRole("alert").getByText("target account is not active").waitFor();
  await row.waitFor();
  await badgeShows(page, 2);
  assert.equal(await row.getByPlaceholder("Add note...").inputValue(), "client lunch", "the note survives");
  await page.unroute("**/api/uncategorized/*");

  const sent = nextRequest(page, "PATCH", `/uncategorized/${lines.get("PICKER COFFEE")}`);
  await row.getByRole("button", { name: "Save", exact: true }).click();
  assert.deepEqual((await sent).postDataJSON(), { account_id: await accountId("6310"), memo: "client lunch" });
  await row.waitFor({ state: "detached" });
  await badgeShows(page, 1);
  assert.equal(await queueCount(api), 1);
  const moved = await api("GET", `/journal-lines/search?account_id=${await accountId("6310")}`);
  assert.deepEqual(
    moved.map((line) => [line.memo, line.amount]),
    [["PICKER COFFEE", -450]],
  );
});

test("ticked rows are saved together, a shift-click ticking the range", async (t) => {
  const ctx = await freshApp(t);
  const { page, api, accountId } = ctx;
  const lines = await importStatement(ctx, [
    ["2024-03-04", "BATCH ALPHA", "-1.00"],
    ["2024-03-03", "BATCH BRAVO", "-2.00"],
    ["2024-03-02", "BATCH CHARLIE", "-3.00"],
    ["2024-03-01", "BATCH DELTA", "-4.00"],
    ["2024-03-05", "OTHER ECHO", "-5.00"],
  ]);
  await page.goto("/categorize");
  await badgeShows(page, 5);

  // The range runs over the filtered rows, newest first.
  await page.getByPlaceholder("Filter by description...").fill("batch");
  await rowOf(page, "OTHER ECHO").waitFor({ state: "detached" });
  await page.getByLabel("Select BATCH ALPHA").click();
  await page.getByLabel("Select BATCH CHARLIE").click({ modifiers: ["Shift"] });
  const ticked = async (memo) => page.getByLabel(`Select ${memo}`).isChecked();
  assert.deepEqual(await Promise.all(["BATCH ALPHA", "BATCH BRAVO", "BATCH CHARLIE", "BATCH DELTA"].map(ticked)), [
    true,
    true,
    true,
    false,
  ]);
  await page.getByText("3 selected").waitFor();
  const save = page.getByRole("button", { name: /^Save \(\d+\)$/ });
  assert.equal(await save.innerText(), "Save (0)");
  assert.equal(await save.isDisabled(), true);

  await pick(page, page.locator("main"), "Category for selected", "bank charges");
  assert.equal(await save.innerText(), "Save (3)");
  const fees = await accountId("6100");
  for (const memo of ["BATCH ALPHA", "BATCH BRAVO", "BATCH CHARLIE"]) {
    assert.equal(
      await rowOf(page, memo)
        .getByRole("button", { name: /^Category:/ })
        .getAttribute("aria-label"),
      "Category: 6100 - Bank Charges & Fees",
    );
  }

  const sent = nextRequest(page, "PATCH", "/uncategorized/batch");
  await save.click();
  assert.deepEqual((await sent).postDataJSON(), {
    items: ["BATCH ALPHA", "BATCH BRAVO", "BATCH CHARLIE"].map((memo) => ({ line_id: lines.get(memo), account_id: fees, memo: "" })),
  });
  await rowOf(page, "BATCH ALPHA").waitFor({ state: "detached" });
  await badgeShows(page, 2);
  assert.equal(await queueCount(api), 2);
  assert.equal(await page.getByText(/\d+ selected/).count(), 0, "the ticks of saved rows are forgotten");
  await rowOf(page, "BATCH DELTA").waitFor();
  await page.getByTitle("Clear filter").click();
  await rowOf(page, "OTHER ECHO").waitFor();
});

test("a category created from the picker takes the next free expense code", async (t) => {
  const ctx = await freshApp(t);
  const { page, api } = ctx;
  await importStatement(ctx, [["2024-05-01", "CREATE SIGNAGE", "-80.00"]]);
  await page.goto("/categorize");
  await badgeShows(page, 1);
  const row = rowOf(page, "CREATE SIGNAGE");

  // Nothing matches, so the first entry, lit by typing, is the new account.
  await pick(page, row, "Category", "Signage Costs");
  const category = row.getByRole("button", { name: /^Category:/ });
  await page.waitForFunction(
    () =>
      document.querySelector('tbody button[aria-label^="Category:"]')?.getAttribute("aria-label") === "Category: 6953 - Signage Costs",
  );
  const created = (await api("GET", "/accounts")).find((a) => a.name === "Signage Costs");
  assert.deepEqual([created.code, created.account_type], ["6953", "expense"]);
  assert.equal(await category.getAttribute("aria-label"), "Category: 6953 - Signage Costs");

  await row.getByRole("button", { name: "Save", exact: true }).click();
  await page.getByText("All caught up!").waitFor();
  await badgeShows(page, 0);
  assert.equal(await queueCount(api), 0);
});

test("a transaction is split once the shares add up", async (t) => {
  const ctx = await freshApp(t);
  const { page, api, accountId } = ctx;
  const lines = await importStatement(ctx, [
    ["2024-06-01", "SPLIT HARDWARE", "-100.00"],
    ["2024-06-02", "SPLIT OTHER", "-9.00"],
  ]);
  await page.goto("/categorize");
  await badgeShows(page, 2);
  const row = rowOf(page, "SPLIT HARDWARE");
  await row.getByRole("button", { name: "Split", exact: true }).click();
  const editor = page.getByRole("group", { name: "Split transaction" });
  assert.equal(await row.getByRole("button", { name: /^Category:/ }).count(), 0, "the row's picker hides");
  assert.equal(await row.getByRole("button", { name: "Save", exact: true }).count(), 0);
  const saveSplit = editor.getByRole("button", { name: "Save Split" });
  const remaining = editor.getByRole("status");
  assert.match(await remaining.innerText(), /Remaining: \$100\.00/);
  assert.equal(await saveSplit.isDisabled(), true);

  await pick(page, editor, "Split 1 category", "office supplies");
  await typeMoney(editor.getByLabel("Split 1 amount"), "60");
  await pick(page, editor, "Split 2 category", "repairs");
  await typeMoney(editor.getByLabel("Split 2 amount"), "30");
  await remaining.getByText("$10.00").waitFor();
  assert.equal(await saveSplit.isDisabled(), true, "10.00 is left");

  // A third row with an amount but no account blocks saving even when the total matches.
  await editor.getByRole("button", { name: "Add row" }).click();
  await typeMoney(editor.getByLabel("Split 3 amount"), "10");
  await remaining.getByText("$0.00").waitFor();
  assert.equal(await saveSplit.isDisabled(), true);
  await editor.getByTitle("Remove row").nth(2).click();
  await typeMoney(editor.getByLabel("Split 2 amount"), "40");
  await editor.getByLabel("Split 2 description").fill("door hinge");
  await remaining.getByText("$0.00").waitFor();

  const sent = nextRequest(page, "POST", `/uncategorized/${lines.get("SPLIT HARDWARE")}/split`);
  await saveSplit.click();
  const [supplies, repairs] = await Promise.all(["6500", "6750"].map(accountId));
  assert.deepEqual((await sent).postDataJSON(), {
    splits: [
      { account_id: supplies, amount: 6000, memo: "" },
      { account_id: repairs, amount: 4000, memo: "door hinge" },
    ],
  });
  await row.waitFor({ state: "detached" });
  await badgeShows(page, 1);
  assert.equal(await editor.count(), 0, "the editor closes");
  // The new line sits in the same entry as the bank line and the first share, so it is listed once beside each.
  const onRepairs = await api("GET", `/journal-lines/search?account_id=${repairs}`);
  assert.deepEqual(onRepairs.map((line) => [line.memo, line.amount, line.bank_account]).sort(), [
    ["SPLIT HARDWARE", -4000, "Checking"],
    ["SPLIT HARDWARE", -4000, "Office Supplies"],
  ]);
});

test("a smart batch starts with the rule groups ticked and approves the ticked groups", async (t) => {
  const ctx = await freshApp(t);
  const { page, api, accountId } = ctx;
  const auto = await accountId("6050");
  // Categorizing one fuel stop teaches the rule the group is suggested from.
  const first = await importStatement(ctx, [["2024-04-01", "SMART FUEL STOP", "-30.00"]]);
  await api("PATCH", `/uncategorized/${first.get("SMART FUEL STOP")}`, { account_id: auto, memo: "" });
  await importStatement(ctx, [
    ["2024-04-14", "SMART FUEL STOP 04/14", "-31.00"],
    ["2024-04-21", "SMART FUEL STOP 04/21", "-32.00"],
    ["2024-04-22", "ZZZ UNKNOWN VENDOR", "-5.00"],
  ]);
  await page.goto("/smart-batch");
  await page.getByText("2 patterns detected across 3 uncategorized transactions").waitFor();
  await badgeShows(page, 3);

  const group = (pattern) => page.locator("tbody tr").filter({ has: page.getByRole("button", { name: pattern, exact: true }) });
  const fuel = group("SMART FUEL STOP");
  const unknown = group("ZZZ UNKNOWN VENDOR");
  assert.equal(await page.getByLabel("Select SMART FUEL STOP").isChecked(), true);
  assert.equal(await page.getByLabel("Select ZZZ UNKNOWN VENDOR").isChecked(), false);
  assert.match(await fuel.innerText(), /Rule/);
  assert.match(await unknown.innerText(), /Manual/);
  assert.equal(await fuel.getByRole("button", { name: /^Category:/ }).getAttribute("aria-label"), "Category: 6050 - Auto Expense");
  await page.getByText("1 group selected (2 transactions)").waitFor();

  // The samples of a group open under it.
  await page.getByRole("button", { name: "SMART FUEL STOP", exact: true }).click();
  await page.getByText("SMART FUEL STOP 04/21", { exact: true }).waitFor();

  // Choosing a category ticks the group.
  await pick(page, unknown, "Category", "office supplies");
  assert.equal(await page.getByLabel("Select ZZZ UNKNOWN VENDOR").isChecked(), true);
  await page.getByText("2 groups selected (3 transactions)").waitFor();

  const sent = nextRequest(page, "POST", "/uncategorized/smart-batch");
  await page.getByRole("button", { name: "Approve 2 Groups (3 txns)" }).click();
  assert.deepEqual((await sent).postDataJSON(), {
    approvals: [
      { normalized_memo: "SMART FUEL STOP", account_id: auto },
      { normalized_memo: "ZZZ UNKNOWN VENDOR", account_id: await accountId("6500") },
    ],
  });
  await page.getByText("Categorized 3 transactions, created 2 rules").waitFor();
  await page.getByText("No uncategorized transactions to group.").waitFor();
  await badgeShows(page, 0);
  assert.equal(await queueCount(api), 0);
});

test("lines are recategorized off the uncategorized account, and another is uncategorized", async (t) => {
  const ctx = await freshApp(t);
  const { page, api, accountId } = ctx;
  const lines = await importStatement(ctx, [
    ["2024-07-01", "RECAT PRINTER INK", "-25.00"],
    ["2024-07-02", "RECAT DESK LAMP", "-40.00"],
    ["2024-07-03", "RECAT STAPLES", "-3.00"],
  ]);
  const [supplies, printing, uncategorized] = await Promise.all(["6500", "6650", "9000"].map(accountId));
  await api("PATCH", `/uncategorized/${lines.get("RECAT DESK LAMP")}`, { account_id: supplies, memo: "" });
  await page.goto("/recategorize");
  await page.getByText("Select a source account to view transactions.").waitFor();
  await badgeShows(page, 2);
  const source = page.getByLabel("Source account:");
  const offered = await source.locator("option").allInnerTexts();
  assert.ok(offered.includes("9000 - Uncategorized Expense"));
  assert.ok(!offered.includes("1010 - Checking"), "only income and expense accounts are sources");

  await source.selectOption({ label: "9000 - Uncategorized Expense" });
  const ink = rowOf(page, "RECAT PRINTER INK");
  await ink.waitFor();
  assert.match(await ink.innerText(), /Uncategorized Expense/);
  // Creating is not offered here.
  await pick(page, ink, "New category", "no such category", []);
  await page.getByText("No matches found").waitFor();
  await page.getByPlaceholder("Type to search...").press("Escape");
  await pick(page, ink, "New category", "printing");
  const sent = nextRequest(page, "PATCH", `/journal-lines/${lines.get("RECAT PRINTER INK")}/recategorize`);
  await ink.getByRole("button", { name: "Save", exact: true }).click();
  assert.deepEqual((await sent).postDataJSON(), { account_id: printing });
  await ink.waitFor({ state: "detached" });
  await badgeShows(page, 1);
  const onPrinting = await api("GET", `/journal-lines/search?account_id=${printing}`);
  assert.deepEqual(
    onPrinting.map((line) => line.memo),
    ["RECAT PRINTER INK"],
  );

  await source.selectOption({ label: "6500 - Office Supplies" });
  await page.getByPlaceholder("Filter by memo...").fill("lamp");
  const lamp = rowOf(page, "RECAT DESK LAMP");
  await lamp.waitFor();
  assert.equal(await page.locator("tbody tr").count(), 1);
  const moved = nextRequest(page, "PATCH", `/journal-lines/${lines.get("RECAT DESK LAMP")}/account`);
  await lamp.getByRole("button", { name: "Uncategorize" }).click();
  assert.deepEqual((await moved).postDataJSON(), { account_id: uncategorized });
  await page.getByText("No transactions found for this account.").waitFor();
  // Back in the queue: the count rises again.
  await badgeShows(page, 2);
  assert.equal(await queueCount(api), 2);
});
