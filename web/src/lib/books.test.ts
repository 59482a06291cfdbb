import { describe, expect, it } from "vitest";
import { cleanBookName, downloadName, folderOf, newBookPath, timeSince } from "./books";

describe("timeSince", () => {
  const now = new Date("2026-12-16T12:00:00Z");
  const ago = (seconds: number) => new Date(now.getTime() - seconds * 1000).toISOString();
  const cases = [
    { name: "a moment", openedAt: ago(59), text: "just now" },
    { name: "a clock a little ahead", openedAt: ago(-5), text: "just now" },
    { name: "a minute", openedAt: ago(60), text: "1m ago" },
    { name: "under an hour", openedAt: ago(59 * 60 + 59), text: "59m ago" },
    { name: "an hour", openedAt: ago(3600), text: "1h ago" },
    { name: "under a day", openedAt: ago(24 * 3600 - 1), text: "23h ago" },
    { name: "a day", openedAt: ago(24 * 3600), text: "1d ago" },
    { name: "under thirty days", openedAt: ago(30 * 24 * 3600 - 1), text: "29d ago" },
    { name: "an offset other than UTC", openedAt: "2026-12-16T12:50:00+01:00", text: "10m ago" },
  ];
  for (const c of cases) {
    it(c.name, () => expect(timeSince(c.openedAt, now)).toBe(c.text));
  }

  it("shows the local date from thirty days on", () => {
    const openedAt = ago(30 * 24 * 3600);
    expect(timeSince(openedAt, now)).toBe(new Date(openedAt).toLocaleDateString());
  });
});

describe("folders", () => {
  it("takes a book's folder up to its last slash", () => {
    expect(folderOf("/home/me/books/acme.db")).toBe("/home/me/books");
    expect(folderOf("/acme.db")).toBe("/");
    expect(folderOf("acme.db")).toBe("");
  });
});

describe("new books", () => {
  it("places the book in the folder", () => {
    expect(newBookPath("/home/me", "Acme")).toBe("/home/me/Acme.db");
    expect(newBookPath("/home/me/", "Acme")).toBe("/home/me/Acme.db");
    expect(newBookPath("/", "Acme")).toBe("/Acme.db");
    expect(newBookPath("~/Documents", "My Business")).toBe("~/Documents/My Business.db");
  });

  it("drops folder separators from the name", () => {
    expect(cleanBookName("a/b\\c")).toBe("abc");
  });
});

describe("downloadName", () => {
  const cases = [
    { header: 'attachment; filename="acme-2026-12-14.zip"', name: "acme-2026-12-14.zip" },
    { header: "attachment; filename=acme-2026-12-14.zip", name: "acme-2026-12-14.zip" },
    { header: 'attachment; filename="say \\"hi\\" \\\\ co-2026-12-14.zip"', name: 'say "hi" \\ co-2026-12-14.zip' },
    { header: "attachment", name: "backup.zip" },
    { header: null, name: "backup.zip" },
    { header: 'attachment; filename=""', name: "backup.zip" },
    {
      header: `attachment; filename="Caf_ 2025 year-end.zip"; filename*=UTF-8''Caf%C3%A9%202025%20year-end.zip`,
      name: "Café 2025 year-end.zip",
    },
    { header: "attachment; filename=a.csv; filename*=UTF-8''bad%E9", name: "a.csv" },
  ];
  for (const c of cases) {
    it(`reads ${String(c.header)}`, () => expect(downloadName(c.header)).toBe(c.name));
  }
  it("falls back to the name it is given", () => expect(downloadName(null, "year-end.zip")).toBe("year-end.zip"));
});
