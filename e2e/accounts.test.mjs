// Accounts made and changed in place: categories of the right type from the picker, types and retiring on the chart.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.mjs";

let app;
before(async () => {
  app = await startApp();
});
after(() => app?.stop());

// The row within `scope` (a page or a part of one) that has a cell reading exactly `text`.
function rowOf(scope, text) {
  const page = "page" in scope ? scope.page() : scope;
  return scope.locator("tbody tr").filter({ has: page.getByRole("cell", { name: text, exact: true }) });
}

test("a category made from the picker is income for money in and expense for money out", async (t) => {
  // Runs first on the default chart: income codes end at 4500, expense codes at 6952.
  await app.importUncategorized([
    ["2024-05-01", "CLIENT RETAINER", "1200.00"],
    ["2024-05-02", "SIGN SHOP", "-80.00"],
  ]);
  const page = await app.newPage(t);
  await page.goto("/categorize");
  const cases = [
    { memo: "CLIENT RETAINER", name: "Retainer Income", code: "4501", type: "income" },
    { memo: "SIGN SHOP", name: "Signage Costs", code: "6953", type: "expense" },
  ];
  for (const c of cases) {
    const row = rowOf(page, c.memo);
    await row.getByRole("button", { name: /^Category:/ }).click();
    const search = page.getByPlaceholder("Type to search...");
    await search.fill(c.name);
    await search.press("Enter");
    await row.getByRole("button", { name: `Category: ${c.code} - ${c.name}` }).waitFor();
    const created = (await app.api("GET", "/accounts")).find((a) => a.name === c.name);
    assert.deepEqual([created.code, created.account_type], [c.code, c.type], c.memo);
  }
});

test("the chart retypes and retires an account without lines; one with lines keeps its type", async (t) => {
  const consulting = (await app.api("POST", "/accounts", { code: "6990", name: "Consulting", account_type: "expense" })).id;
  const page = await app.newPage(t);
  await page.goto("/accounts");
  const section = (heading) => page.locator("section", { has: page.getByRole("heading", { name: heading, exact: true }) });

  await page.getByLabel("Type of Consulting").selectOption({ label: "Income" });
  await rowOf(section("Income"), "6990").waitFor();
  assert.equal(await rowOf(section("Expense"), "6990").count(), 0);
  assert.equal((await app.api("GET", `/accounts/${consulting}`)).account_type, "income");

  await rowOf(page, "6990").getByRole("button", { name: "Deactivate" }).click();
  await rowOf(page, "6990").getByText("(inactive)").waitFor();
  assert.equal((await app.api("GET", `/accounts/${consulting}`)).active, false);
  await rowOf(page, "6990").getByRole("button", { name: "Activate" }).click();
  await rowOf(page, "6990").getByRole("button", { name: "Deactivate" }).waitFor();

  // Checking holds the imported lines of the test before.
  const checking = rowOf(page, "1010");
  await checking.getByLabel("Type of Checking").selectOption({ label: "Liability" });
  await checking.getByText(`account ${await app.accountId("1010")} has journal lines; its type cannot change`).waitFor();
  assert.equal(await checking.getByLabel("Type of Checking").inputValue(), "asset");

  assert.equal(await rowOf(page, "9000").getByRole("combobox").count(), 0, "the uncategorized account offers no change");
  assert.equal(await rowOf(page, "9000").getByRole("button", { name: "Deactivate" }).count(), 0);
});
