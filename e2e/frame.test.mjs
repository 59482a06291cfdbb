// The frame around every screen: served from the program, navigation, and the business name.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.mjs";

const navLabels = [
  "Dashboard",
  "Forecast",
  "Accounts",
  "Journal Entries",
  "Profit & Loss",
  "Balance Sheet",
  "Trial Balance",
  "Export",
  "Categorize",
  "Smart Batch",
  "Recategorize",
  "Rules",
  "Reconcile",
  "Import",
  "Imports",
];

let app;
before(async () => {
  app = await startApp();
});
after(() => app?.stop());

// Waits until exactly one navigation item is lit, and answers its label.
async function activeNavLabel(page) {
  const active = page.locator('nav a[aria-current="page"]');
  await active.first().waitFor();
  assert.equal(await active.count(), 1);
  return (await active.innerText()).trim();
}

test("the frame loads from the program's own files", async (t) => {
  const page = await app.newPage(t);
  const failed = [];
  page.on("requestfailed", (request) => failed.push(request.url()));
  page.on("response", (response) => {
    if (response.status() >= 400 && !response.url().includes("/api/")) failed.push(response.url());
  });

  await page.goto("/");
  assert.equal(await page.title(), "Tallyfox");
  const logo = page.getByAltText("Tallyfox logo");
  await logo.waitFor();
  assert.ok(await logo.evaluate((img) => img.complete && img.naturalWidth > 0), "logo image loads");
  assert.equal(await page.locator("aside").getByText("Tallyfox", { exact: true }).count(), 1);

  const labels = await page.locator("nav a").allInnerTexts();
  assert.deepEqual(
    labels.map((label) => label.trim()),
    navLabels,
  );
  assert.equal(await activeNavLabel(page), "Dashboard");
  // A book without a business name shows its file name.
  await page.getByTitle("Click to edit business name").getByText("book", { exact: true }).waitFor();
  assert.deepEqual(failed, []);
});

test("navigation lights the item of the current screen", async (t) => {
  const page = await app.newPage(t);
  await page.goto("/");
  await page.locator("nav").getByRole("link", { name: "Accounts", exact: true }).click();
  await page.getByRole("heading", { name: "Chart of Accounts" }).waitFor();
  assert.equal(new URL(page.url()).pathname, "/accounts");
  assert.equal(await activeNavLabel(page), "Accounts");

  // A deep link loaded directly gets the client from the server's fallback.
  const cases = [
    { path: "/accounts/1/ledger", heading: "1000 - Cash and Bank", label: "Accounts" },
    { path: "/journal-entries/new", heading: "New Journal Entry", label: "Journal Entries" },
    { path: "/reports/balance-sheet", heading: "Balance Sheet", label: "Balance Sheet" },
    { path: "/reports/trial-balance", heading: "Trial Balance", label: "Trial Balance" },
  ];
  for (const c of cases) {
    await page.goto(c.path);
    await page.getByRole("heading", { name: c.heading }).waitFor();
    assert.equal(await activeNavLabel(page), c.label, c.path);
  }
});

test("the business name is edited in place and kept by the book", async (t) => {
  const page = await app.newPage(t);
  await page.goto("/");
  const name = page.getByTitle("Click to edit business name");
  const field = page.getByPlaceholder("Business name");

  await name.click();
  assert.equal(await field.inputValue(), "");
  await field.fill("Acme Widgets");
  await field.press("Enter");
  await name.getByText("Acme Widgets", { exact: true }).waitFor();
  assert.equal(await field.count(), 0);

  // Escape leaves the stored name alone.
  await name.click();
  assert.equal(await field.inputValue(), "Acme Widgets");
  await field.fill("Not saved");
  await field.press("Escape");
  await name.getByText("Acme Widgets", { exact: true }).waitFor();

  await page.reload();
  await name.getByText("Acme Widgets", { exact: true }).waitFor();
});
