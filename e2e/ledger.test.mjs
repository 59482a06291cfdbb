// The ledger screens: chart of accounts, new and edited entries, reversal and deletion, ledger paging, reconciliation.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { localDateText, nextRequest, startApp, typeMoney } from "./harness.mjs";

let app;
before(async () => {
  app = await startApp();
});
after(() => app?.stop());

async function createAccount(code, name, accountType) {
  return (await app.api("POST", "/accounts", { code, name, account_type: accountType })).id;
}

// Lines as [account id, debit, credit, line memo].
function postEntry(date, memo, lines) {
  return app.api("POST", "/journal-entries", {
    date,
    memo,
    lines: lines.map(([account_id, debit, credit, lineMemo = ""]) => ({ account_id, debit, credit, memo: lineMemo })),
  });
}

// Every confirmation is answered as `accept` says and its text kept.
function answerDialogs(page, accept = () => true) {
  const messages = [];
  page.on("dialog", (dialog) => {
    messages.push(dialog.message());
    void (accept(dialog.message()) ? dialog.accept() : dialog.dismiss());
  });
  return messages;
}

// Waits until the page's table body has exactly `count` rows.
function rowCount(page, count) {
  return page.waitForFunction((n) => document.querySelectorAll("tbody tr").length === n, count);
}

test("accounts are added, filtered and renamed in place", async (t) => {
  const page = await app.newPage(t);
  await app.api("PUT", `/accounts/${await app.accountId("1540")}`, { active: false });
  await page.goto("/accounts");
  await page.getByRole("heading", { name: "Chart of Accounts" }).waitFor();

  const codeRow = (code) => page.getByRole("row").filter({ has: page.getByRole("cell", { name: code, exact: true }) });
  // A heading account has no ledger and no balance; a retired one says so.
  await codeRow("1010").getByRole("link", { name: "Checking" }).waitFor();
  assert.equal(await codeRow("1000").getByRole("link").count(), 0);
  assert.doesNotMatch(await codeRow("1000").innerText(), /\$/);
  assert.match(await codeRow("1540").innerText(), /\(inactive\)/);

  await page.getByRole("button", { name: "Add Account" }).click();
  assert.equal(await page.getByLabel("Type", { exact: true }).inputValue(), "expense");
  await page.getByLabel("Code", { exact: true }).fill("1060");
  await page.getByLabel("Name", { exact: true }).fill("Petty Cash");
  await page.getByLabel("Type", { exact: true }).selectOption({ label: "Asset" });
  await page.getByRole("button", { name: "Save", exact: true }).click();
  await codeRow("1060").getByRole("link", { name: "Petty Cash" }).waitFor();
  assert.equal(await page.getByLabel("Code", { exact: true }).count(), 0, "the form closes");

  // A taken code is refused by the server and the form stays with its message.
  await page.getByRole("button", { name: "Add Account" }).click();
  assert.equal(await page.getByLabel("Code", { exact: true }).inputValue(), "", "the form starts empty again");
  await page.getByLabel("Code", { exact: true }).fill("1010");
  await page.getByLabel("Name", { exact: true }).fill("Second Checking");
  await page.getByRole("button", { name: "Save", exact: true }).click();
  await page.getByRole("alert").waitFor();
  assert.notEqual((await page.getByRole("alert").innerText()).trim(), "");
  await page.getByRole("button", { name: "Cancel", exact: true }).click();

  const field = page.getByLabel("Account name");
  await codeRow("1060").getByTitle("Rename account").click();
  assert.equal(await field.inputValue(), "Petty Cash");
  await field.fill("  Cash Drawer  ");
  await field.press("Enter");
  await codeRow("1060").getByRole("link", { name: "Cash Drawer", exact: true }).waitFor();

  await codeRow("1060").getByTitle("Rename account").click();
  await field.fill("Not kept");
  await field.press("Escape");
  await page.reload();
  await codeRow("1060").getByRole("link", { name: "Cash Drawer", exact: true }).waitFor();
  const stored = (await app.api("GET", "/accounts")).find((a) => a.code === "1060");
  assert.equal(stored.name, "Cash Drawer");

  await page.getByRole("button", { name: "Liability", exact: true }).click();
  await codeRow("2100").waitFor();
  assert.equal(await page.getByRole("heading", { name: "Asset", exact: true }).count(), 0);
  assert.deepEqual(await page.locator("main h2").allInnerTexts(), ["Liability"]);
  await page.getByRole("button", { name: "All", exact: true }).click();
  await page.getByRole("heading", { name: "Asset", exact: true }).waitFor();
});

test("a balanced entry is posted through the form; too few lines or unequal totals are refused before sending", async (t) => {
  const page = await app.newPage(t);
  const posts = [];
  page.on("request", (request) => {
    if (request.method() === "POST" && new URL(request.url()).pathname === "/api/journal-entries") posts.push(request.postDataJSON());
  });
  await page.goto("/journal-entries/new");
  await page.getByRole("heading", { name: "New Journal Entry" }).waitFor();
  assert.equal(await page.getByLabel("Date", { exact: true }).inputValue(), localDateText(new Date()));
  await page.getByLabel("Date", { exact: true }).fill("2024-07-15");
  await page.getByLabel("Memo", { exact: true }).fill("Office chairs");

  const rows = page.locator("tbody tr");
  assert.equal(await rows.count(), 2);
  assert.equal(await page.getByTitle("Remove line").count(), 0);
  // Only postable accounts are offered: no headings, no uncategorized account.
  const offered = await rows.nth(0).getByLabel("Account").locator("option").allInnerTexts();
  assert.ok(offered.includes("1510 - Furniture & Equipment"));
  assert.ok(!offered.includes("1000 - Cash and Bank"));
  assert.ok(!offered.includes("9000 - Uncategorized Expense"));

  await rows.nth(0).getByLabel("Account").selectOption({ label: "1510 - Furniture & Equipment" });
  await typeMoney(rows.nth(0).getByLabel("Debit"), "125");
  assert.equal(await rows.nth(0).getByLabel("Debit").inputValue(), "125.00");
  await page.getByRole("button", { name: "Save Entry" }).click();
  await page.getByRole("alert").getByText("At least 2 valid lines required").waitFor();

  await rows.nth(1).getByLabel("Account").selectOption({ label: "1010 - Checking" });
  await typeMoney(rows.nth(1).getByLabel("Credit"), "100");
  await page.getByText("Off by $25.00").waitFor();
  await page.getByRole("button", { name: "Save Entry" }).click();
  await page.getByRole("alert").getByText("Debits must equal credits").waitFor();

  // A line is on one side only.
  await typeMoney(rows.nth(1).getByLabel("Debit"), "5");
  assert.equal(await rows.nth(1).getByLabel("Credit").inputValue(), "");
  await typeMoney(rows.nth(1).getByLabel("Credit"), "125");
  assert.equal(await rows.nth(1).getByLabel("Debit").inputValue(), "");
  assert.equal(await page.getByText(/Off by/).count(), 0);
  await rows.nth(1).getByLabel("Line memo").fill("Paid by cheque");

  await page.getByRole("button", { name: "Add line" }).click();
  assert.equal(await rows.count(), 3);
  await page.getByTitle("Remove line").nth(2).click();
  assert.equal(await rows.count(), 2);
  assert.deepEqual(posts, [], "nothing is sent while the form is refused");

  await page.getByRole("button", { name: "Save Entry" }).click();
  await page.waitForURL((url) => url.pathname === "/journal-entries");
  await page.getByText("Office chairs").waitFor();
  assert.deepEqual(posts, [
    {
      date: "2024-07-15",
      memo: "Office chairs",
      lines: [
        { account_id: await app.accountId("1510"), debit: 12500, credit: 0, memo: "" },
        { account_id: await app.accountId("1010"), debit: 0, credit: 12500, memo: "Paid by cheque" },
      ],
    },
  ]);
});

test("an entry's date, amounts and line account are edited in place", async (t) => {
  const page = await app.newPage(t);
  const [supplies, checking, card, savings] = await Promise.all(["6500", "1010", "2100", "1020"].map(app.accountId));
  const entry = await postEntry("2024-05-10", "Supplies split", [
    [supplies, 10000, 0],
    [checking, 0, 6000],
    [card, 0, 4000],
  ]);
  const [first, second, third] = entry.lines.map((l) => l.id);
  await page.goto(`/journal-entries/${entry.id}`);
  await page.getByRole("heading", { name: `Journal Entry #${entry.id}` }).waitFor();

  await page.getByTitle("Click to edit date").click();
  await page.getByLabel("Entry date").fill("2024-05-12");
  await page.getByLabel("Entry date").press("Enter");
  await page.getByTitle("Click to edit date").getByText("2024-05-12").waitFor();
  assert.equal((await app.api("GET", `/journal-entries/${entry.id}`)).date, "2024-05-12");

  const rows = page.locator("tbody tr");
  const status = page.getByRole("status");
  const save = page.getByRole("button", { name: "Save", exact: true });
  await page.getByRole("button", { name: "Edit Amounts" }).click();
  await typeMoney(rows.nth(0).getByLabel("Debit"), "120");
  await status.getByText("Out of balance by $20.00").waitFor();
  assert.equal(await save.isDisabled(), true);
  await typeMoney(rows.nth(2).getByLabel("Credit"), "60");
  await status.getByText("Balanced").waitFor();

  const put = nextRequest(page, "PUT", `/journal-entries/${entry.id}`);
  await save.click();
  assert.deepEqual((await put).postDataJSON(), {
    lines: [
      { id: first, debit: 12000, credit: 0 },
      { id: third, debit: 0, credit: 6000 },
    ],
  });
  await rows.nth(0).getByText("$120.00").waitFor();
  assert.equal(await page.getByLabel("Debit").count(), 0, "edit mode ends");
  const saved = await app.api("GET", `/journal-entries/${entry.id}`);
  assert.deepEqual(
    saved.lines.map((l) => [l.debit, l.credit]),
    [
      [12000, 0],
      [0, 6000],
      [0, 6000],
    ],
  );

  // Cancel throws the typed amounts away.
  await page.getByRole("button", { name: "Edit Amounts" }).click();
  await typeMoney(rows.nth(0).getByLabel("Debit"), "999");
  await page.getByRole("button", { name: "Cancel", exact: true }).click();
  await rows.nth(0).getByText("$120.00").waitFor();

  await rows.nth(1).getByTitle("Change account").click();
  await rows.nth(1).getByLabel("Account").selectOption({ label: "1020 - Savings" });
  await rows.nth(1).getByTitle("Save account").click();
  await rows.nth(1).getByRole("link", { name: "Savings" }).waitFor();
  const moved = (await app.api("GET", `/journal-entries/${entry.id}`)).lines.find((l) => l.id === second);
  assert.equal(moved.account_id, savings);
});

test("entries are reversed after confirmation and deleted", async (t) => {
  const page = await app.newPage(t);
  const [rent, checking] = await Promise.all(["6700", "1010"].map(app.accountId));
  const entry = await postEntry("2024-06-01", "Rent June", [
    [rent, 150000, 0],
    [checking, 0, 150000],
  ]);
  const onDate = async () => (await app.api("GET", "/journal-entries?from=2024-06-01&to=2024-06-01")).data;
  let accept = false;
  const dialogs = answerDialogs(page, () => accept);

  await page.goto("/journal-entries");
  await page.getByLabel("from", { exact: true }).fill("2024-06-01");
  await page.getByLabel("to", { exact: true }).fill("2024-06-01");
  const card = page.getByRole("article", { name: `Entry #${entry.id}`, exact: true });
  await card.getByRole("button", { name: "Reverse" }).click();
  assert.deepEqual(dialogs, ["Create reversing entry?"]);
  assert.equal((await onDate()).length, 1, "a refused confirmation sends nothing");

  accept = true;
  await card.getByRole("button", { name: "Reverse" }).click();
  await page.getByText(`Reversal of #${entry.id}: Rent June`).waitFor();
  const reversal = (await onDate()).find((e) => e.ref_entry_id === entry.id);
  assert.equal(reversal.source, "reversal");
  assert.deepEqual(
    reversal.lines.map((l) => [l.account_id, l.debit, l.credit]),
    [
      [rent, 0, 150000],
      [checking, 150000, 0],
    ],
  );

  await page.goto(`/journal-entries/${reversal.id}`);
  await page.getByRole("button", { name: "Delete" }).click();
  await page.waitForURL((url) => url.pathname === "/journal-entries");
  assert.equal(dialogs.at(-1), "Permanently delete this journal entry? This cannot be undone.");
  await assert.rejects(app.api("GET", `/journal-entries/${reversal.id}`), /404/);
  await page.goto(`/journal-entries/${reversal.id}`);
  await page.getByText("Journal entry not found").waitFor();

  await page.goto(`/journal-entries/${entry.id}`);
  const reversed = page.waitForResponse(
    (r) => r.request().method() === "POST" && r.url().endsWith(`/api/journal-entries/${entry.id}/reverse`),
  );
  await page.getByRole("button", { name: "Reverse" }).click();
  await reversed;
  assert.equal((await onDate()).length, 2);
  // An entry that a reversal refers to is refused by the server; the screen says why and stays.
  await page.getByRole("button", { name: "Delete" }).click();
  await page.getByRole("alert").waitFor();
  assert.equal(new URL(page.url()).pathname, `/journal-entries/${entry.id}`);
});

test("an entry is reversed once: Reverse hides and the entry and its reversal link each other", async (t) => {
  const page = await app.newPage(t);
  answerDialogs(page);
  const [supplies, checking] = await Promise.all(["6500", "1010"].map(app.accountId));
  const entry = await postEntry("2024-07-01", "Paper July", [
    [supplies, 2500, 0],
    [checking, 0, 2500],
  ]);

  await page.goto(`/journal-entries/${entry.id}`);
  await page.getByRole("heading", { name: `Journal Entry #${entry.id}` }).waitFor();
  await page.getByRole("button", { name: "Reverse" }).click();
  const reversedBy = page.getByText("Reversed by");
  await reversedBy.waitFor();
  assert.equal(await page.getByRole("button", { name: "Reverse" }).count(), 0);
  const reversal = (await app.api("GET", `/journal-entries/${entry.id}`)).reversed_by;
  assert.ok(reversal, "the entry names its reversal");

  // The reversal links back, and is not reversed either.
  await reversedBy.getByRole("link", { name: `#${reversal}` }).click();
  await page.getByRole("heading", { name: `Journal Entry #${reversal}` }).waitFor();
  await page
    .getByText("Reverses")
    .getByRole("link", { name: `#${entry.id}` })
    .waitFor();
  assert.equal(await page.getByRole("button", { name: "Reverse" }).count(), 0);

  await page.goto("/journal-entries");
  await page.getByLabel("from", { exact: true }).fill("2024-07-01");
  await page.getByLabel("to", { exact: true }).fill("2024-07-01");
  const card = (id) => page.getByRole("article", { name: `Entry #${id}`, exact: true });
  await card(entry.id).waitFor();
  await card(reversal).waitFor();
  assert.equal(await card(entry.id).getByRole("button", { name: "Reverse" }).count(), 0);
  assert.equal(await card(reversal).getByRole("button", { name: "Reverse" }).count(), 0);
});

test("a ledger of more than one page is paged, sorted and filtered", async (t) => {
  const page = await app.newPage(t);
  const bank = await createAccount("1070", "Paging Bank", "asset");
  const sales = await app.accountId("4000");
  const lineCount = 55;
  // Deposit n of n dollars on the n-th day of 2023.
  for (let n = 1; n <= lineCount; n++) {
    const date = new Date(Date.UTC(2023, 0, n)).toISOString().slice(0, 10);
    await postEntry(date, `Deposit ${n}`, [
      [bank, n * 100, 0],
      [sales, 0, n * 100],
    ]);
  }

  await page.goto(`/accounts/${bank}/ledger`);
  await page.getByRole("heading", { name: "1070 - Paging Bank" }).waitFor();
  await page.getByText("Current Balance").waitFor();
  await page.getByText("$1,540.00").first().waitFor();
  const rows = page.locator("tbody tr");
  const cells = (i) => rows.nth(i).locator("td").allInnerTexts();
  await page.getByText("Page 1 of 2").first().waitFor();
  assert.equal(await page.getByText("Page 1 of 2").count(), 2, "paging above and below the table");
  assert.equal(await rows.count(), 50);
  assert.deepEqual(await cells(0), ["2023-01-01", "Deposit 1", "$1.00", "", "$1.00", ""]);

  await page.getByRole("button", { name: "Next" }).first().click();
  await page.getByText("Page 2 of 2").first().waitFor();
  assert.equal(await rows.count(), 5);
  assert.deepEqual(await cells(4), ["2023-02-24", "Deposit 55", "$55.00", "", "$1,540.00", ""]);

  await page.getByRole("button", { name: "Date", exact: true }).click();
  await page.getByText("Page 1 of 2").first().waitFor();
  assert.deepEqual(await cells(0), ["2023-02-24", "Deposit 55", "$55.00", "", "$1,540.00", ""]);

  // Deposit 5 and 50 to 55.
  await page.getByPlaceholder("Search memo...").fill("Deposit 5");
  await rowCount(page, 7);
  await page.getByText("Filtered Balance").waitFor();
  assert.equal(await page.getByText(/Page \d+ of/).count(), 0);
  await page.getByPlaceholder("Search memo...").fill("");
  await page.getByPlaceholder("Amount ($)").fill("12");
  await rowCount(page, 1);
  assert.deepEqual(await cells(0), ["2023-01-12", "Deposit 12", "$12.00", "", "$12.00", ""]);

  // The range comes from the page address; the balance runs over the matching lines only.
  await page.goto(`/accounts/${bank}/ledger?from=2023-01-10&to=2023-01-19`);
  assert.equal(await page.getByLabel("from").inputValue(), "2023-01-10");
  await page.getByText("Filtered Balance").waitFor();
  await rowCount(page, 10);
  assert.deepEqual(await cells(0), ["2023-01-10", "Deposit 10", "$10.00", "", "$10.00", ""]);
  await page.getByText("$145.00").first().waitFor();
});

test("an account is reconciled to a zero difference and finished", async (t) => {
  const page = await app.newPage(t);
  const bank = await createAccount("1080", "Recon Bank", "asset");
  const [equity, fees, service] = await Promise.all(["3000", "6100", "4100"].map(app.accountId));
  await postEntry("2024-03-01", "Opening deposit", [
    [bank, 50000, 0, "Deposit"],
    [equity, 0, 50000],
  ]);
  await postEntry("2024-03-05", "Bank fee", [
    [fees, 2000, 0],
    [bank, 0, 2000, "Fee"],
  ]);
  await postEntry("2024-03-20", "Client payment", [
    [bank, 30000, 0, "Payment"],
    [service, 0, 30000],
  ]);
  await postEntry("2024-04-10", "April deposit", [
    [bank, 10000, 0, "Later"],
    [equity, 0, 10000],
  ]);

  await page.goto("/reconcile");
  const start = page.getByRole("button", { name: "Start Reconciliation" });
  await start.waitFor();
  assert.equal(await start.isDisabled(), true, "no account chosen");
  await page.getByLabel("Account", { exact: true }).selectOption({ label: "1080 - Recon Bank" });
  await page.getByLabel("Statement Date").fill("2024-03-31");
  await typeMoney(page.getByLabel("Statement Ending Balance (in dollars)"), "780");
  await start.click();

  const figure = (label) => page.getByRole("group", { name: label });
  const finish = page.getByRole("button", { name: "Finish" });
  await page.getByLabel("Cleared: Deposit").waitFor();
  assert.equal(await page.getByLabel("Cleared: Later").count(), 0, "a line after the statement date is not offered");
  assert.match(await figure("Statement Balance").innerText(), /\$780\.00/);
  assert.match(await figure("Cleared Balance").innerText(), /\$0\.00/);
  assert.match(await figure("Difference").innerText(), /\$780\.00/);
  assert.equal(await finish.isDisabled(), true);

  await page.getByLabel("Cleared: Deposit").check();
  await page.getByLabel("Cleared: Fee").check();
  await figure("Cleared Balance").getByText("$480.00").waitFor();
  assert.match(await figure("Difference").innerText(), /\$300\.00/);
  assert.equal(await finish.isDisabled(), true, "a difference is left");

  // Saved lines come back cleared from the server and still count once.
  // The button is busy until the reconciliation has been read again.
  const saveProgress = page.getByRole("button", { name: "Save Progress" });
  const reloaded = page.waitForResponse((r) => r.request().method() === "GET" && /\/api\/reconciliations\/\d+$/.test(r.url()));
  await saveProgress.click();
  await reloaded;
  await saveProgress.click({ trial: true });
  assert.match(await figure("Cleared Balance").innerText(), /\$480\.00/);
  assert.equal(await page.getByLabel("Cleared: Deposit").isChecked(), true);

  await page.getByLabel("Cleared: Payment").check();
  await figure("Difference").getByText("$0.00").waitFor();
  await finish.click();
  await page.getByText("Reconciliation complete!").waitFor();
  await start.waitFor();

  // A later statement lists only what is left; the reconciled lines count already.
  await page.getByLabel("Account", { exact: true }).selectOption({ label: "1080 - Recon Bank" });
  await page.getByLabel("Statement Date").fill("2024-04-30");
  await start.click();
  await page.getByLabel("Cleared: Later").waitFor();
  assert.equal(await page.getByLabel("Cleared: Deposit").count(), 0);
  assert.match(await figure("Cleared Balance").innerText(), /\$780\.00/);
  await page.getByRole("button", { name: "Cancel", exact: true }).click();
  await start.waitFor();

  await page.goto(`/accounts/${bank}/ledger`);
  const rows = page.locator("tbody tr");
  await rows.filter({ hasText: "April deposit" }).waitFor();
  const statuses = [];
  for (let i = 0; i < (await rows.count()); i++) statuses.push((await rows.nth(i).locator("td").last().innerText()).trim());
  assert.deepEqual(statuses, ["R", "R", "R", ""]);
});
