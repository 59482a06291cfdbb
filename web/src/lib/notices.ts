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

// The rows a rule placed. The server counts those it placed itself (sent without a category); a rule's
// suggestion the preview showed and the user kept was sent as the row's category, so it is counted here.
function byRules(answer: Import, previewRows: readonly ImportPreviewRow[], sent: readonly ImportCommitRow[]): number {
  const keptSuggestions = previewRows.filter((row, i) => {
    const commit = sent[i];
    return commit && !commit.skip && row.auto_account_id !== undefined && commit.contra_account_id === row.auto_account_id;
  }).length;
  return answer.auto_categorized + keptSuggestions;
}

// "Imported 192 transactions · 3 categorized by rules · 10 duplicates skipped": the parts that are zero are left out.
export function importedText(answer: Import, previewRows: readonly ImportPreviewRow[], sent: readonly ImportCommitRow[]): string {
  const skipped = duplicatesSkipped(previewRows, sent);
  const ruled = byRules(answer, previewRows, sent);
  const parts = [`Imported ${countText(answer.row_count, "transaction")}`];
  if (ruled > 0) parts.push(`${ruled} categorized by rules`);
  if (answer.transfers_paired > 0) parts.push(`${countText(answer.transfers_paired, "transfer")} paired`);
  if (skipped > 0) parts.push(`${countText(skipped, "duplicate")} skipped`);
  return parts.join(" · ");
}

export function categorizedText(count: number): string {
  return `Categorized ${countText(count, "transaction")}`;
}

export function recategorizedText(count: number): string {
  return `Recategorized ${countText(count, "transaction")}`;
}

export function entrySavedText(id: number): string {
  return `Entry #${id} saved`;
}

export function reversedText(id: number, reversalId: number): string {
  return `Reversal #${reversalId} of entry #${id} posted`;
}

export function accountSavedText(account: { code: string; name: string }): string {
  return `Account ${account.code} ${account.name} saved`;
}
