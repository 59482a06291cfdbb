// The table rows' keys: categorizing a queue from the keyboard alone, the same keys on Recategorize and the import
// preview, the focus kept on a row after every action, and long queues drawn only where they are seen.
import assert from "node:assert/strict";
import { test } from "node:test";
import { categoryPicker, shownCategory, startApp, typeMoney } from "./harness.mjs";

async function freshApp(t) {
  const app = await startApp();
  t.after(() => app.stop());
  return { app, api: app.api, page: await app.newPage(t) };
}

// The keyboard of `page`, counting what is pressed: a typed text counts once, as a search does.
function countedKeys(page) {
  const keys = {
    count: 0,
    async press(key) {
      keys.count++;
      await page.keyboard.press(key);
    },
    async type(text) {
      keys.count++;
      await page.keyboard.type(text);
    },
  };
  return keys;
}

// Counts, on every frame from now on, a focus left on the page's body; read with `bodyFrames`.
function watchBodyFocus(page) {
  return page.evaluate(() => {
    window.bodyFrames = 0;
    const look = () => {
      if (document.activeElement === document.body || document.activeElement === null) window.bodyFrames++;
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
}

const bodyFrames = (page) => page.evaluate(() => window.bodyFrames);

// The descriptions of the table's rows, top to bottom.
function rowMemos(page) {
  return page.locator("tbody tr[data-row] td:nth-child(3)").allInnerTexts();
}

// The description of the focused row, or the tag of whatever holds the focus.
function focusedRow(page) {
  return page.evaluate(() => {
    const row = document.activeElement?.closest("[data-row]");
    return row ? row.querySelector("td:nth-child(3)")?.textContent.trim() : document.activeElement?.tagName;
  });
}

// The memos of the lines filed on the account with `code`.
async function memosOn(api, code) {
  const id = (await api("GET", "/accounts")).find((account) => account.code === code).id;
  return (await api("GET", `/journal-lines/search?account_id=${id}&memo=`)).map((line) => line.memo).sort();
}

test("five queued rows are categorized from the keyboard in at most 15 keys, the focus never on the page's body", async (t) => {
  const { app, api, page } = await freshApp(t);
  // What to type for each row, and the code of the account it must land on.
  const plan = new Map([
    ["KEY ELECTRIC CO", ["utilit", "6900"]],
    ["KEY LANDLORD LLC", ["rent", "6700"]],
    ["KEY PAPER DEPOT", ["office sup", "6500"]],
    ["KEY AIRLINE", ["travel", "6850"]],
    ["KEY BANK FEE", ["bank ch", "6100"]],
  ]);
  await app.importUncategorized([...plan.keys()].map((memo, i) => [`2024-05-0${i + 1}`, memo, "-10.00"]));
  await page.goto("/categorize");
  await page.getByRole("cell", { name: "KEY BANK FEE", exact: true }).waitFor();
  const order = await rowMemos(page);
  const keys = countedKeys(page);

  await keys.press("j");
  assert.equal(await focusedRow(page), order[0], "j with no row focused starts at the first");
  await watchBodyFocus(page);
  for (const memo of order) {
    assert.equal(await focusedRow(page), memo, "the focus went on to the next row");
    const [search] = plan.get(memo);
    await keys.type(search);
    assert.equal(await page.getByRole("combobox").inputValue(), search, "the typed letters went into the picker's search");
    await keys.press("Enter");
  }
  await page.getByText("All transactions are categorized.").waitFor();

  assert.ok(keys.count <= 15, `${keys.count} key presses`);
  assert.equal(await bodyFrames(page), 0, "the focus never fell to the body");
  assert.notEqual(await page.evaluate(() => document.activeElement === document.body), true);
  assert.equal((await api("GET", "/uncategorized/count")).count, 0);
  for (const [memo, [, code]] of plan) assert.deepEqual(await memosOn(api, code), [memo], `${memo} filed on ${code}`);
});

test("row keys: moving, ticking, a split, help, Escape; keys in a field stay there; the focus survives a batch and a split", async (t) => {
  const { app, api, page } = await freshApp(t);
  await app.importUncategorized([
    ["2024-06-01", "ROW ONE", "-1.00"],
    ["2024-06-02", "ROW TWO", "-2.00"],
    ["2024-06-03", "ROW THREE", "-3.00"],
    ["2024-06-04", "ROW FOUR", "-4.00"],
  ]);
  await page.goto("/categorize");
  await page.getByRole("cell", { name: "ROW FOUR", exact: true }).waitFor();
  const rowOf = (memo) => page.locator("tbody tr").filter({ has: page.getByRole("cell", { name: memo, exact: true }) });
  const order = await rowMemos(page);
  assert.equal(order.length, 4);

  await page.keyboard.press("j");
  await watchBodyFocus(page);
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("j");
  await page.keyboard.press("k");
  assert.equal(await focusedRow(page), order[1]);
  for (const key of ["j", "j", "j"]) await page.keyboard.press(key);
  assert.equal(await focusedRow(page), order[3], "the last row is as far down as it goes");
  for (const key of ["ArrowUp", "k", "k", "k"]) await page.keyboard.press(key);
  assert.equal(await focusedRow(page), order[0], "the first row is as far up as it goes");

  // "/" opens the picker with nothing typed; Escape closes it and gives the row its focus back.
  await page.keyboard.press("/");
  assert.equal(await page.getByRole("combobox").inputValue(), "");
  await page.keyboard.press("Escape");
  assert.equal(await page.getByRole("combobox").count(), 0);
  assert.equal(await focusedRow(page), order[0]);

  await page.keyboard.press("?");
  await page.getByRole("dialog", { name: "Keyboard shortcuts" }).waitFor();
  await page.keyboard.press("?");
  assert.equal(await page.getByRole("dialog", { name: "Keyboard shortcuts" }).count(), 0);

  // Letters typed into the note are the note's.
  const note = page.getByLabel(`Note for ${order[0]}`);
  await note.focus();
  await page.keyboard.type("xjs/");
  assert.equal(await note.inputValue(), "xjs/");
  assert.equal(await rowOf(order[0]).getByRole("checkbox").isChecked(), false);
  assert.equal(await page.getByRole("combobox").count(), 0);

  // Two rows ticked by x, filed together; the focus stays on a row when the bar goes.
  await rowOf(order[0]).focus();
  await page.keyboard.press("x");
  await page.keyboard.press("j");
  await page.keyboard.press("x");
  assert.equal(await rowOf(order[1]).getByRole("checkbox").isChecked(), true);
  await page.getByRole("button", { name: /^Category for selected:/ }).click();
  await page.getByPlaceholder("Type to search...").fill("office sup");
  await page.keyboard.press("Enter");
  await page.getByRole("button", { name: "Save (2)" }).click();
  await rowOf(order[1]).waitFor({ state: "detached" });
  assert.ok(order.slice(2).includes(await focusedRow(page)), "a remaining row has the focus");

  // s opens the row's split editor; once saved, the focus is on a row again. ROW TWO is $2.00.
  await rowOf("ROW TWO").focus();
  await page.keyboard.press("s");
  const amounts = page.getByLabel(/^Split \d amount$/);
  await amounts.first().waitFor();
  for (const [i, search] of ["office sup", "travel"].entries()) {
    await page.getByRole("button", { name: new RegExp(`^Split ${i + 1} category:`) }).click();
    await page.getByPlaceholder("Type to search...").fill(search);
    await page.keyboard.press("Enter");
    await typeMoney(amounts.nth(i), "1.00");
  }
  await page.getByRole("button", { name: "Save Split" }).click();
  await rowOf("ROW TWO").waitFor({ state: "detached" });
  assert.equal(await focusedRow(page), "ROW ONE");

  assert.equal(await bodyFrames(page), 0, "the focus never fell to the body");
  assert.equal((await api("GET", "/uncategorized/count")).count, 1);
  const onSupplies = await memosOn(api, "6500");
  assert.deepEqual(
    onSupplies.filter((memo) => memo !== "ROW TWO"),
    [order[0], order[1]].sort(),
  );
  assert.ok(onSupplies.includes("ROW TWO") && (await memosOn(api, "6850")).includes("ROW TWO"), "the split's two shares");
});

test("the import preview has one picker, no lists of options per row, and the same row keys", async (t) => {
  const { app, page } = await freshApp(t);
  const csv = ["Date,Description,Amount", "2024-07-01,PREVIEW POWER,-50.00", "2024-07-02,PREVIEW RENT,-900.00"].join("\n");
  await page.goto("/import");
  await page.getByLabel("Format").selectOption({ label: "Generic CSV" });
  await page.getByLabel("Bank/CC Account").selectOption({ label: "1010 - Checking" });
  await page.locator('input[type="file"]').setInputFiles({ name: "keys.csv", mimeType: "text/csv", buffer: Buffer.from(csv) });
  await page.getByRole("button", { name: "Preview" }).click();
  await page.getByText("2 of 2 rows to import").waitFor();
  assert.equal(await page.locator("tbody option, tbody select").count(), 0, "no option lists in the rows");

  await page.keyboard.press("j");
  await watchBodyFocus(page);
  await page.keyboard.type("utilit");
  assert.equal(await page.locator("[role=listbox]").count(), 1, "one list, for the row being chosen");
  await page.keyboard.press("Enter");
  const rows = page.locator("tbody tr");
  assert.equal(await shownCategory(categoryPicker(rows.nth(0))), "6900 - Utilities");
  assert.equal(await focusedRow(page), "PREVIEW RENT", "the next row has the focus");
  await page.keyboard.press("x");
  await page.getByText("1 of 2 rows to import").waitFor();
  assert.equal(await bodyFrames(page), 0);

  await Promise.all([
    page.waitForResponse((r) => r.url().endsWith("/api/imports/commit") && r.ok()),
    page.getByRole("button", { name: "Import 1 Transactions" }).click(),
  ]);

  // The same keys on Recategorize, where the chosen account is saved at once.
  await page.goto("/recategorize");
  await page.getByLabel("Source account:").selectOption({ label: "6900 - Utilities" });
  await page.getByRole("cell", { name: "PREVIEW POWER", exact: true }).waitFor();
  await page.keyboard.press("j");
  await watchBodyFocus(page);
  await page.keyboard.type("rent");
  await page.keyboard.press("Enter");
  await page.getByText("No transactions found for this account.").waitFor();
  assert.deepEqual(await memosOn(app.api, "6700"), ["PREVIEW POWER"]);
  assert.equal(await bodyFrames(page), 0);
});

test("a long queue draws only the rows in view; the keys and the scroll reach the others", async (t) => {
  const { app, api, page } = await freshApp(t);
  const count = 300;
  await app.importUncategorized(
    Array.from({ length: count }, (_, i) => [`2024-08-${String(1 + (i % 28)).padStart(2, "0")}`, `LONG PAYEE ${i}`, "-1.00"]),
  );
  const order = (await api("GET", "/uncategorized")).map((line) => line.memo);
  await page.goto("/categorize");
  await page.getByRole("cell", { name: order[0], exact: true }).waitFor();
  const drawn = () => page.locator("tbody tr[data-row]").count();
  assert.ok((await drawn()) < 80, `${await drawn()} rows drawn of ${count}`);

  // Past the rows drawn at first, one key at a time.
  await page.keyboard.press("j");
  for (let i = 0; i < 60; i++) await page.keyboard.press("j");
  assert.equal(await focusedRow(page), order[60]);

  // The scroll reaches the last row, and the table keeps the height of all of them.
  await page.locator("main").evaluate((main) => {
    main.scrollTop = main.scrollHeight;
  });
  await page.getByRole("cell", { name: order.at(-1), exact: true }).waitFor();
  assert.ok((await drawn()) < 80);
  const height = await page.locator("tbody").evaluate((body) => body.getBoundingClientRect().height);
  const rowHeight = await page
    .locator("tbody tr[data-row]")
    .last()
    .evaluate((row) => row.getBoundingClientRect().height);
  assert.ok(Math.abs(height - count * rowHeight) < count * 3, `body ${height} px for ${count} rows of ${rowHeight} px`);
});
