// The texts of the notices that confirm changes to the books.
import type { Import, ImportCommitRow, ImportPreviewRow } from "../api/imports";
// "1 transaction", "15 transactions"; `many` for words that do not just add an "s".
export function countText(count: number, one: string, many = `${one}s`): string {
  return `${count} ${count === 1 ? one : many}`;
}

// The rows the commit left out because an earlier import holds them.
function duplicatesSkipped(previewRows: readonly ImportPreviewRow[], sent: readonly ImportCommitRow[]): number {
  return previewRows.filter((row, i) => row.duplicate && sent[i]?.skip).length;
}

// "Imported 192 transactions · 3 categorized by rules · 10 duplicates skipped": the parts that are zero are left out.
export function importedText(answer: Import, previewRows: readonly ImportPreviewRow[], sent: readonly ImportCommitRow[]): string {
  const skipped = duplicatesSkipped(previewRows, sent);
  const parts = [`Imported ${countText(answer.row_count, "transaction")}`];
  if (answer.auto_categorized > 0) parts.push(`${answer.auto_categorized} categorized by rules`);
  if (answer.transfers_paired > 0) parts.push(`${countText(answer.transfers_paired, "transfer")} paired`);
  if (skipped > 0) parts.push(`${countText(skipped, "duplicate")} skipped`);
  return parts.join(" · ");
}

export function categorizedText(count: number): string {
  return `Categorized ${countText(count, "transaction")}`;
}

export function entrySavedText(id: number): string {
  return `Entry #${id} saved`;
}
