// The book dialog (recent books, browsing, new books) and the backup download.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdir, readdir, readFile, rm } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";
import { localDateText, startApp } from "./harness.mjs";

let app;
before(async () => {
  app = await startApp();
});
after(() => app?.stop());

const bookPath = (...names) => path.join(app.dir, ...names);

// Opens (or creates) a book the way the dialog does, so the recent list and the disk are set up.
async function openBook(page, file) {
  const response = await page.request.post("/api/company/open", { data: { path: file } });
  assert.equal(response.status(), 200, await response.text());
}

// Waits until the sidebar names the open book `name`.
async function sidebarShows(page, name) {
  await page.getByTitle("Click to edit business name").getByText(name, { exact: true }).waitFor();
}

async function openDialog(page) {
  await page.getByRole("button", { name: "Switch book" }).click();
  const dialog = page.getByRole("dialog", { name: "Switch Book" });
  await dialog.waitFor();
  return dialog;
}

function sqlite(file, sql) {
  return execFileSync("sqlite3", [file, sql], { encoding: "utf8" }).trim();
}

test("a recent book opens from the Recent tab", async (t) => {
  const page = await app.newPage(t);
  await openBook(page, bookPath("gone.db"));
  await openBook(page, bookPath("other.db"));
  await openBook(page, bookPath("book.db"));
  await rm(bookPath("gone.db"));

  await page.goto("/");
  await sidebarShows(page, "book");
  const dialog = await openDialog(page);
  assert.equal(await dialog.getByRole("tab", { selected: true }).innerText(), "Recent");

  const row = (name) => dialog.getByRole("button").filter({ hasText: path.join(app.dir, `${name}.db`) });
  assert.match(await row("book").innerText(), /Active/);
  assert.ok(await row("book").isDisabled(), "the open book cannot be opened again");
  assert.match(await row("gone").innerText(), /Missing/);
  assert.ok(await row("gone").isDisabled(), "a missing book cannot be opened");
  assert.match(await row("other").innerText(), /just now/);

  await row("other").click();
  await dialog.waitFor({ state: "detached" });
  await sidebarShows(page, "other");
});

test("a book is found by browsing into its folder", async (t) => {
  const page = await app.newPage(t);
  await mkdir(bookPath("archive"), { recursive: true });
  await openBook(page, bookPath("archive", "old.db"));
  await openBook(page, bookPath("book.db"));

  await page.goto("/");
  await sidebarShows(page, "book");
  const dialog = await openDialog(page);
  await dialog.getByRole("tab", { name: "Browse" }).click();
  const crumbs = dialog.getByRole("navigation", { name: "Folder" });
  await crumbs.getByText(path.basename(app.dir), { exact: true }).waitFor();

  const entries = dialog.getByRole("listitem");
  const labels = (await entries.allInnerTexts()).map((text) => text.trim());
  // The parent, then the folders, then the books; the open book is marked and not clickable.
  assert.deepEqual(labels.slice(0, 3), ["..", "archive", "config"]);
  assert.ok(labels.includes("book\nActive"), labels.join(" | "));
  assert.ok(await entries.filter({ hasText: "Active" }).getByRole("button").isDisabled());

  await dialog.getByRole("button", { name: "archive", exact: true }).click();
  await crumbs.getByText("archive", { exact: true }).waitFor();
  // The folder above is now a breadcrumb button.
  await crumbs.getByRole("button", { name: path.basename(app.dir), exact: true }).waitFor();
  assert.deepEqual(
    (await entries.allInnerTexts()).map((text) => text.trim()),
    ["..", "old"],
  );

  await dialog.getByRole("button", { name: "old", exact: true }).click();
  await dialog.waitFor({ state: "detached" });
  await sidebarShows(page, "old");
});

test("a book in a folder whose name is not UTF-8 opens by its exact bytes", async (t) => {
  const page = await app.newPage(t);
  // "café" as Latin-1 bytes: the dialog shows "caf\uFFFD", a different name on disk.
  const folder = Buffer.concat([Buffer.from(bookPath("caf")), Buffer.from([0xe9])]);
  await mkdir(folder);
  const created = await page.request.post("/api/company/open", {
    data: { path_b64: Buffer.concat([folder, Buffer.from("/ledger.db")]).toString("base64") },
  });
  assert.equal(created.status(), 200, await created.text());
  await openBook(page, bookPath("book.db"));

  await page.goto("/");
  await sidebarShows(page, "book");
  let dialog = await openDialog(page);
  await dialog.getByRole("tab", { name: "Browse" }).click();
  await dialog.getByRole("button", { name: "caf\uFFFD", exact: true }).click();
  await dialog.getByRole("navigation", { name: "Folder" }).getByText("caf\uFFFD", { exact: true }).waitFor();
  await dialog.getByRole("button", { name: "ledger", exact: true }).click();
  await dialog.waitFor({ state: "detached" });
  await sidebarShows(page, "ledger");

  await openBook(page, bookPath("book.db"));
  await page.reload();
  await sidebarShows(page, "book");
  dialog = await openDialog(page);
  await dialog.getByRole("button").filter({ hasText: "ledger" }).click();
  await dialog.waitFor({ state: "detached" });
  await sidebarShows(page, "ledger");

  // Both openings reached the one book; nothing was made under the replaced name.
  assert.deepEqual(await readdir(folder), ["ledger.db"]);
  const cafes = (await readdir(app.dir, { encoding: "buffer" })).filter((name) => name.toString("latin1").startsWith("caf"));
  assert.deepEqual(cafes, [folder.subarray(app.dir.length + 1)]);
});

test("a new book starts with the chart of the book it copies", async (t) => {
  const page = await app.newPage(t);
  await openBook(page, bookPath("source.db"));
  await openBook(page, bookPath("book.db"));
  sqlite(bookPath("source.db"), "INSERT INTO accounts (code, name, account_type) VALUES ('6999', 'Llama Grooming', 'expense')");

  await page.goto("/");
  await sidebarShows(page, "book");
  const dialog = await openDialog(page);
  await dialog.getByRole("tab", { name: "New" }).click();

  // The folder defaults to the open book's.
  assert.equal(await dialog.getByPlaceholder("e.g. ~/Documents").inputValue(), app.dir);
  const name = dialog.getByPlaceholder("e.g. My Business");
  await name.fill("Fresh/Books\\");
  assert.equal(await name.inputValue(), "FreshBooks");
  await dialog.getByRole("combobox").selectOption({ label: "Copy from: source" });
  const newPath = bookPath("FreshBooks.db");
  await dialog.getByText(`Will create: ${newPath}`).waitFor();

  const sent = page.waitForRequest((request) => request.url().endsWith("/api/company/open"));
  await dialog.getByRole("button", { name: "Create Book" }).click();
  assert.deepEqual((await sent).postDataJSON(), { path: newPath, copy_accounts_from: bookPath("source.db") });
  await dialog.waitFor({ state: "detached" });
  await sidebarShows(page, "FreshBooks");
  assert.equal(sqlite(newPath, "SELECT name FROM accounts WHERE code = '6999'"), "Llama Grooming");
});

test("a failed open shows its message under the tabs", async (t) => {
  const page = await app.newPage(t);
  await openBook(page, bookPath("book.db"));
  await page.goto("/");
  const dialog = await openDialog(page);
  await dialog.getByRole("tab", { name: "New" }).click();
  await dialog.getByPlaceholder("e.g. My Business").fill("Nowhere");
  await dialog.getByPlaceholder("e.g. ~/Documents").fill(bookPath("no", "such", "folder"));
  await dialog.getByRole("button", { name: "Create Book" }).click();
  const alert = dialog.getByRole("alert");
  await alert.waitFor();
  assert.match(await alert.innerText(), /^pragma /);
  await sidebarShows(page, "book");
});

test("Backup downloads a zip named after the book and the day", async (t) => {
  const page = await app.newPage(t);
  await openBook(page, bookPath("book.db"));
  await page.goto("/");
  await sidebarShows(page, "book");

  // Held back until the busy state has been seen.
  let release;
  const held = new Promise((resolve) => {
    release = resolve;
  });
  await page.route("**/api/company/backup", async (route) => {
    await held;
    await route.continue();
  });
  const downloaded = page.waitForEvent("download");
  await page.getByRole("button", { name: "Backup" }).click();
  const busy = page.getByRole("button", { name: "Backing up..." });
  await busy.waitFor();
  assert.ok(await busy.isDisabled());
  release();

  const download = await downloaded;
  assert.equal(download.suggestedFilename(), `book-${localDateText(new Date())}.zip`);
  const saved = path.join(app.dir, "download.zip");
  await download.saveAs(saved);
  const bytes = await readFile(saved);
  assert.equal(bytes.subarray(0, 4).toString("latin1"), "PK\x03\x04");
  const nameLength = bytes.readUInt16LE(26);
  assert.equal(bytes.subarray(30, 30 + nameLength).toString("utf8"), "book.db");
  await page.getByRole("button", { name: "Backup" }).waitFor();
});
