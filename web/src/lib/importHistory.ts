// How the imports screen dates, names and asks about a past import.
import type { ImportListItem } from "../api/imports";
import { localDateText } from "./dates";
import { utcTimestamp } from "./rules";

export const oldCardSignMark = "imported with the old card sign — undo and import again";

// The database's UTC time as the local date and time, "YYYY-MM-DD HH:MM"; text it cannot read is shown as stored.
export function importedAtText(importedAt: string): string {
  const moment = utcTimestamp(importedAt);
  if (!moment) return importedAt;
  const time = [moment.getHours(), moment.getMinutes()].map((n) => String(n).padStart(2, "0")).join(":");
  return `${localDateText(moment)} ${time}`;
}

function entriesText(count: number): string {
  return `${count} ${count === 1 ? "entry" : "entries"}`;
}

// The confirmation: which file, and how many entries go with it.
export function undoQuestion(item: Pick<ImportListItem, "filename" | "entries">): string {
  return `Undo the import of ${item.filename}? Its ${entriesText(item.entries)} will be deleted from the book.`;
}

// What the screen says once an undo is done.
export function undoneText(filename: string, entriesDeleted: number): string {
  return `The import of ${filename} was undone: ${entriesText(entriesDeleted)} deleted.`;
}
