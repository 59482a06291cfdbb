// Narrow windows: the sidebar as icons and as a menu, and the working screens with every control in view.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { fixturePath, startApp, typeMoney } from "./harness.mjs";

const laptop = { width: 800, height: 900 };
const phone = { width: 390, height: 844 };
const bankFile = "walletwhisper-chase-checking-Chase5678_Activity.CSV";
const payoutFile = "banana-stripe-balance-reserved-funds-anonymized.csv";

let app;
before(async () => {
  app = await startApp();
  // A queue of a few lines, one with a description long enough to need wrapping; categorizing one of them
  // teaches a rule.
  await app.importUncategorized([
    ["2024-03-01", "NARROW COFFEE", "-4.50"],
    ["2024-03-02", "NARROW PAYMENT THANK YOU AUTOPAY FROM CHECKING ACCOUNT ENDING 1234 REF 00998877665544", "-1250.00"],
    ["2024-03-03", "NARROW CLIENT INVOICE 1042", "18400.00"],
    ["2024-03-04", "NARROW OFFICE SUPPLIES", "-86.99"],
  ]);
  const coffee = (await app.api("GET", "/uncategorized")).find((line) => line.memo === "NARROW COFFEE");
  await app.api("PATCH", `/uncategorized/${coffee.line_id}`, { account_id: await app.accountId("6950"), memo: "" });
});
after(() => app?.stop());

async function narrowPage(t, size) {
  const page = await app.newPage(t);
  await page.setViewportSize(size);
  return page;
}

// The screens checked, each brought to the state where it shows its controls.
const screens = [
  {
    name: "Categorize",
    async open(page) {
      await page.goto("/categorize");
      // With a line ticked, for the batch bar, and another being split.
      await page.getByLabel("Select NARROW OFFICE SUPPLIES").check();
      const invoice = page.locator("tbody tr").filter({ hasText: "NARROW CLIENT INVOICE 1042" });
      await invoice.getByRole("button", { name: "Split" }).click();
      await page.getByRole("button", { name: "Save Split" }).waitFor();
    },
  },
  {
    name: "Import preview",
    async open(page) {
      await page.goto("/import");
      await page.getByLabel("Bank/CC Account").selectOption({ label: "1010 - Checking" });
      await page.locator('input[type="file"]').setInputFiles(fixturePath("chase_checking", bankFile));
      await page.getByRole("button", { name: "Preview" }).click();
      await page.getByText(/rows to import/).waitFor();
    },
  },
  {
    // More columns: gross, fee, net and type.
    name: "Payout preview",
    async open(page) {
      await page.goto("/import");
      await page.getByLabel("Format").selectOption("stripe_payout");
      await page.getByLabel("Stripe Account").selectOption({ label: "1030 - Stripe" });
      await page.locator('input[type="file"]').setInputFiles(fixturePath("stripe_payout", payoutFile));
      await page.getByRole("button", { name: "Preview" }).click();
      await page.getByText(/rows to import/).waitFor();
    },
  },
  {
    name: "Rules",
    async open(page) {
      await page.goto("/rules");
      await page.locator("main").getByTitle("Click to edit").waitFor();
    },
  },
  {
    name: "Reconcile",
    async open(page) {
      await page.goto("/reconcile");
      await page.getByLabel("Account", { exact: true }).selectOption({ label: "1010 - Checking" });
      await page.getByLabel("Statement Date").fill("2024-03-31");
      await typeMoney(page.getByLabel("Statement Ending Balance (in dollars)"), "17058.51");
      await page.getByRole("button", { name: "Start Reconciliation" }).click();
      await page.getByRole("button", { name: "Finish" }).waitFor();
    },
  },
  {
    name: "New journal entry",
    async open(page) {
      await page.goto("/journal-entries/new");
      await page.getByRole("button", { name: "Save Entry" }).waitFor();
      // A third line, so the line's remove buttons show too.
      await page.getByRole("button", { name: "Add line" }).click();
      await page.getByTitle("Remove line").first().waitFor();
    },
  },
];

// The visible controls of the screen that stick out of the window sideways, and how far the page scrolls
// sideways; a control scrolled out of view inside a box of its own sticks out too.
function overflow(page) {
  return page.evaluate(() => {
    const controls = document.querySelectorAll("main :is(button, a, input, select, [role=combobox])");
    const outside = [];
    for (const control of controls) {
      const box = control.getBoundingClientRect();
      if (box.width === 0 || box.height === 0 || getComputedStyle(control).visibility === "hidden") continue;
      if (box.left < 0 || box.right > innerWidth) {
        const name = control.getAttribute("aria-label") || control.textContent.trim() || control.getAttribute("type");
        outside.push(`${control.tagName.toLowerCase()} "${name}" at ${Math.round(box.left)}..${Math.round(box.right)}`);
      }
    }
    return { count: controls.length, outside, sideways: document.documentElement.scrollWidth - innerWidth };
  });
}

for (const size of [laptop, phone]) {
  test(`every control of the working screens is in view at ${size.width} × ${size.height}`, async (t) => {
    const page = await narrowPage(t, size);
    for (const screen of screens) {
      await screen.open(page);
      const { count, outside, sideways } = await overflow(page);
      assert.ok(count > 0, `${screen.name}: controls found`);
      assert.deepEqual(outside, [], `${screen.name}: controls out of view`);
      assert.ok(sideways <= 0, `${screen.name}: the page scrolls ${sideways} px sideways`);
    }
  });
}

test("below 1024 px the sidebar shows icons, naming each on focus and hover", async (t) => {
  const page = await narrowPage(t, laptop);
  await page.goto("/");
  const sidebar = page.locator("aside");
  const width = (await sidebar.boundingBox()).width;
  assert.ok(width <= 80, `sidebar ${width} px wide`);

  // The name is out of sight (a box of a pixel, for screen readers) but still the link's own.
  const rules = sidebar.getByRole("link", { name: "Rules", exact: true });
  const name = rules.getByText("Rules", { exact: true });
  assert.ok((await name.boundingBox()).width <= 1, "name hidden");
  const tooltip = page.getByRole("tooltip");
  assert.equal(await tooltip.count(), 0);

  await rules.focus();
  await tooltip.waitFor();
  assert.equal(await tooltip.innerText(), "Rules");
  const [tip, link] = [await tooltip.boundingBox(), await rules.boundingBox()];
  assert.ok(tip.x >= width && tip.x + tip.width <= laptop.width, "beside the sidebar, in the window");
  assert.ok(Math.abs(tip.y + tip.height / 2 - (link.y + link.height / 2)) <= 2, "level with its item");

  await sidebar.getByRole("link", { name: "Import", exact: true }).hover();
  await page.getByRole("tooltip", { name: "Import" }).waitFor();
  await rules.blur();
  await page.mouse.move(laptop.width - 10, laptop.height - 10);
  await tooltip.waitFor({ state: "detached" });

  await rules.press("Enter");
  await page.getByRole("heading", { name: "Auto-Categorization Rules" }).waitFor();
  // At full width the names are in view and no tooltip is needed.
  await page.setViewportSize({ width: 1280, height: 900 });
  assert.ok((await name.boundingBox()).width > 20, "name in view");
  await rules.focus();
  assert.equal(await tooltip.isVisible(), false);
});

test("below 768 px the navigation opens from a menu button and closes again", async (t) => {
  const page = await narrowPage(t, phone);
  await page.goto("/");
  assert.equal(await page.locator("aside").isVisible(), false);
  const menu = page.getByRole("button", { name: "Menu" });
  assert.equal(await menu.getAttribute("aria-expanded"), "false");
  const panel = page.locator(`[id="${await menu.getAttribute("aria-controls")}"]`);

  // Escape closes the menu and gives the focus back to its button.
  await menu.click();
  assert.equal(await menu.getAttribute("aria-expanded"), "true");
  const dashboard = panel.getByRole("link", { name: "Dashboard", exact: true });
  await dashboard.waitFor();
  assert.ok(await dashboard.evaluate((link) => link === document.activeElement), "the first item has the focus");
  assert.ok(await panel.getByText("Reconcile", { exact: true }).isVisible(), "names in full");
  await page.keyboard.press("Escape");
  await panel.waitFor({ state: "detached" });
  assert.ok(await menu.evaluate((button) => button === document.activeElement), "focus back on the button");
  assert.equal(await menu.getAttribute("aria-expanded"), "false");

  // Choosing an item goes there and closes the menu; the button closes it too.
  await page.keyboard.press("Enter");
  await panel.getByRole("link", { name: "Reconcile", exact: true }).click();
  await page.getByRole("heading", { name: "Reconcile" }).waitFor();
  assert.equal(new URL(page.url()).pathname, "/reconcile");
  await panel.waitFor({ state: "detached" });
  await menu.click();
  await panel.waitFor();
  await menu.click();
  await panel.waitFor({ state: "detached" });
});
