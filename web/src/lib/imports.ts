// The user's review of an import preview: which rows go in, with which category, and what is sent at the end.
import { isPostable, type Account } from "../api/accounts";
import type {
  ColumnMapping,
  CommitMapping,
  DateFormat,
  ImportCommitRow,
  ImportListItem,
  ImportPreviewRow,
  StatementFormat,
  TransferMatch,
} from "../api/imports";

export const previewPageSize = 100;

// The statement formats as the screens name them, in the order the import screen offers them.
export const statementFormats: readonly { value: StatementFormat; label: string }[] = [
  { value: "chase_checking", label: "Chase Checking" },
  { value: "chase_credit", label: "Chase Credit Card" },
  { value: "stripe_payout", label: "Stripe Payout" },
  { value: "generic", label: "Generic CSV" },
  { value: "ofx", label: "OFX / QFX / QBO (bank download)" },
];

export function formatLabel(format: StatementFormat): string {
  return statementFormats.find((f) => f.value === format)?.label ?? format;
}

// One slot per row index, in flat typed arrays: a 10,000-row statement stays small, and a change
// copies only the array it touches, so unchanged rows keep their values for memoised rendering.
export interface RowChoices {
  // 1 when the row can be imported: a row of no amount posts nothing and stays out.
  readonly postable: Uint8Array;
  // 1 when the row is imported.
  readonly included: Uint8Array;
  // The chosen account id; 0 leaves the row to the rules or the uncategorized account.
  readonly category: Float64Array;
  // 1 while a split rule matched the row and the user has not turned it down.
  readonly autoSplit: Uint8Array;
  // 1 once the user turned a split rule down: the server must not apply rules to the row.
  readonly noAutoRule: Uint8Array;
  // 1 when the row completes the other half of its transfer instead of posting an entry of its own.
  readonly paired: Uint8Array;
  // 1 when the user chose the row's category for that row alone: the commit teaches a rule from it.
  readonly learn: Uint8Array;
}

// Which account a row starts with; 0 for none.
export type CategoryOf = (row: ImportPreviewRow) => number;

export interface PayoutAccounts {
  revenue: number;
  returns: number;
  fee: number;
}

// Charges are revenue; refunds and disputes go to returns (to revenue when there is no returns account); fees to the
// fee account. Payouts to the bank, reserve holds and releases, adjustments and the rest are not sales: the user
// categorizes them later.
export function payoutCategory(row: ImportPreviewRow, accounts: PayoutAccounts): number {
  switch (row.category) {
    case "charge":
      return accounts.revenue;
    case "refund":
    case "dispute":
      return accounts.returns || accounts.revenue;
    case "fee":
      return accounts.fee;
    default:
      return 0;
  }
}

// A row that would post nothing: no amount, or for a payout row no gross.
export function isZeroRow(row: ImportPreviewRow, payout: boolean): boolean {
  return payout ? !row.gross : row.amount === 0;
}

// The account chosen for every row, else what a rule or fuzzy match proposed.
export function suggestedCategory(row: ImportPreviewRow, setAll: number): number {
  return setAll || row.auto_account_id || row.fuzzy_account_id || 0;
}

// Whether a row starts paired with its other half: only when the match is sure; a possible one is offered instead.
function startsPaired(transfer: TransferMatch | undefined): boolean {
  return transfer !== undefined && transfer.confidence === "high" && !transfer.recorded;
}

// Rows imported before, transfers the book already records, and rows of no amount start excluded.
export function initialChoices(rows: readonly ImportPreviewRow[], categoryOf: CategoryOf, payout = false): RowChoices {
  const n = rows.length;
  const choices = {
    postable: new Uint8Array(n),
    included: new Uint8Array(n),
    category: new Float64Array(n),
    autoSplit: new Uint8Array(n),
    noAutoRule: new Uint8Array(n),
    paired: new Uint8Array(n),
    learn: new Uint8Array(n),
  };
  rows.forEach((row, i) => {
    choices.postable[i] = isZeroRow(row, payout) ? 0 : 1;
    choices.included[i] = row.duplicate || row.transfer?.recorded ? 0 : choices.postable[i]!;
    choices.category[i] = categoryOf(row);
    choices.autoSplit[i] = row.auto_split ? 1 : 0;
    choices.paired[i] = startsPaired(row.transfer) ? 1 : 0;
  });
  return choices;
}

// Includes or excludes the rows from index `from` up to, not including, `to`; rows of no amount stay out.
export function withIncluded(choices: RowChoices, from: number, to: number, include: boolean): RowChoices {
  const included = choices.included.slice();
  for (let i = from; i < to; i++) included[i] = include ? choices.postable[i]! : 0;
  return { ...choices, included };
}

// A category the user picks for one row replaces the split rule that was shown for it and is learnt from.
export function withCategory(choices: RowChoices, index: number, accountId: number): RowChoices {
  const category = choices.category.slice();
  category[index] = accountId;
  const autoSplit = choices.autoSplit.slice();
  autoSplit[index] = 0;
  const learn = choices.learn.slice();
  learn[index] = accountId === 0 ? 0 : 1;
  return { ...choices, category, autoSplit, learn };
}

// Every row's category anew, as when all are set to one account or the payout accounts change: no longer
// a choice made for one row, so nothing is learnt from it.
export function withCategories(choices: RowChoices, rows: readonly ImportPreviewRow[], categoryOf: CategoryOf): RowChoices {
  return { ...choices, category: Float64Array.from(rows, categoryOf), learn: new Uint8Array(rows.length) };
}

// The user turns the split rule down and will choose the category by hand.
export function withAutoSplitDismissed(choices: RowChoices, index: number): RowChoices {
  const autoSplit = choices.autoSplit.slice();
  autoSplit[index] = 0;
  const noAutoRule = choices.noAutoRule.slice();
  noAutoRule[index] = 1;
  return { ...choices, autoSplit, noAutoRule };
}

// Pairs a row with the other half of its transfer, or takes the pairing back so the row posts an entry of its own.
export function withPaired(choices: RowChoices, index: number, pair: boolean): RowChoices {
  const paired = choices.paired.slice();
  paired[index] = pair ? 1 : 0;
  return { ...choices, paired };
}

// Whether the rows from `from` up to `to` that can be imported are all, some or none included: the state of the
// heading tick box.
export function inclusionOf(choices: RowChoices, from: number, to: number): "all" | "some" | "none" {
  let count = 0;
  let postable = 0;
  for (let i = from; i < to; i++) {
    count += choices.included[i]!;
    postable += choices.postable[i]!;
  }
  if (count === 0) return "none";
  return count === postable ? "all" : "some";
}

export interface ImportCounts {
  rows: number;
  included: number;
  duplicates: number;
  // Rows that post nothing and are always left out.
  zero: number;
  // Included rows a rule will place.
  autoCategorized: number;
  // Included rows without a rule but with a fuzzy match.
  fuzzySuggested: number;
  // Included rows paired with the other half of their transfer.
  transfers: number;
  // Rows whose transfer the book already records in full.
  recordedTransfers: number;
  // Rows whose amount the preview warns about, included or not.
  warnings: number;
}

export function importCounts(rows: readonly ImportPreviewRow[], choices: RowChoices): ImportCounts {
  const counts = {
    rows: rows.length,
    included: 0,
    duplicates: 0,
    zero: 0,
    autoCategorized: 0,
    fuzzySuggested: 0,
    transfers: 0,
    recordedTransfers: 0,
    warnings: 0,
  };
  rows.forEach((row, i) => {
    if (row.duplicate) counts.duplicates++;
    if (row.warning) counts.warnings++;
    if (row.transfer?.recorded) counts.recordedTransfers++;
    if (!choices.postable[i]) counts.zero++;
    if (!choices.included[i]) return;
    counts.included++;
    // The pairing takes the row whatever a rule says of it.
    if (choices.paired[i]) counts.transfers++;
    else if (row.auto_account_id !== undefined || choices.autoSplit[i]) counts.autoCategorized++;
    else if (row.fuzzy_account_id !== undefined) counts.fuzzySuggested++;
  });
  return counts;
}

export interface RowStatus {
  label: "Zero amount" | "Duplicate" | "Transfer recorded" | "Transfer" | "Auto-split" | "Auto" | "Fuzzy";
  tooltip?: string;
}

// What the row's choices mark it with.
export interface RowMarks {
  postable: boolean;
  autoSplit: boolean;
  paired: boolean;
}

// Where the other half of a transfer is, for the pairing's tooltips.
export function transferDescription(transfer: TransferMatch): string {
  return `Pairs with ${transfer.memo} on ${transfer.account_name} (${transfer.date})`;
}

// A score of 0 to 1 as whole per cent: 0.666 reads 67.
export function wholePercent(score: number): number {
  return Math.round(score * 100);
}

// What the preview says about where a row came from or will go; null when there is nothing to say.
export function rowStatus(row: ImportPreviewRow, marks: RowMarks): RowStatus | null {
  if (!marks.postable) return { label: "Zero amount", tooltip: "Posts nothing, so it is not imported" };
  if (row.duplicate) return { label: "Duplicate" };
  if (row.transfer?.recorded) return { label: "Transfer recorded", tooltip: transferDescription(row.transfer) };
  if (marks.paired && row.transfer) return { label: "Transfer", tooltip: transferDescription(row.transfer) };
  if (marks.autoSplit) return { label: "Auto-split", tooltip: row.auto_category || "Auto-categorized" };
  if (row.auto_account_id !== undefined) return { label: "Auto", tooltip: row.auto_category || "Auto-categorized" };
  if (row.fuzzy_account_id !== undefined) {
    return { label: "Fuzzy", tooltip: `${row.fuzzy_category ?? ""} (~${wholePercent(row.fuzzy_score ?? 0)}% match)` };
  }
  return null;
}

export const payoutTypes = ["charge", "refund", "dispute", "other"] as const;
export type PayoutType = (typeof payoutTypes)[number];

export interface PayoutTotals {
  count: number;
  gross: number;
  fee: number;
  net: number;
}

export interface PayoutSummary {
  // In the order of `payoutTypes`; types without included rows are left out.
  lines: { type: PayoutType; totals: PayoutTotals }[];
  total: PayoutTotals;
}

function payoutType(row: ImportPreviewRow): PayoutType {
  return payoutTypes.find((type) => type === row.category) ?? "other";
}

function emptyTotals(): PayoutTotals {
  return { count: 0, gross: 0, fee: 0, net: 0 };
}

function addRow(totals: PayoutTotals, row: ImportPreviewRow): void {
  totals.count++;
  totals.gross += row.gross ?? 0;
  totals.fee += row.fee ?? 0;
  totals.net += row.amount;
}

// The included payout rows totalled by type.
export function payoutSummary(rows: readonly ImportPreviewRow[], choices: RowChoices): PayoutSummary {
  const byType = new Map<PayoutType, PayoutTotals>(payoutTypes.map((type) => [type, emptyTotals()]));
  const total = emptyTotals();
  rows.forEach((row, i) => {
    if (!choices.included[i]) return;
    addRow(byType.get(payoutType(row))!, row);
    addRow(total, row);
  });
  const lines = payoutTypes.map((type) => ({ type, totals: byType.get(type)! })).filter((line) => line.totals.count > 0);
  return { lines, total };
}

// Every previewed row, included or not, as the commit takes it. A paired row names the line it completes and no
// category: the other half's entry already holds the other account.
export function commitRows(rows: readonly ImportPreviewRow[], choices: RowChoices, payout: boolean): ImportCommitRow[] {
  return rows.map((row, i) => {
    const pairLineId = choices.paired[i] ? row.transfer?.line_id : undefined;
    const commit: ImportCommitRow = {
      date: row.date,
      description: row.description,
      amount: row.amount,
      hash: row.hash,
      contra_account_id: pairLineId === undefined ? choices.category[i] || null : null,
      skip: !choices.included[i],
    };
    if (payout) {
      commit.gross = row.gross ?? 0;
      commit.fee = row.fee ?? 0;
    }
    if (row.currency) commit.currency = row.currency;
    if (pairLineId !== undefined) commit.pair_line_id = pairLineId;
    if (row.fitid !== undefined) commit.fitid = row.fitid;
    if (choices.noAutoRule[i]) commit.no_auto_rule = true;
    if (choices.learn[i] && commit.contra_account_id !== null) commit.learn = true;
    return commit;
  });
}

// Whether the commit imports a row without a category, so the user has categorizing to do next. A paired row has
// none to choose: its other account is known.
export function leavesUncategorized(rows: readonly ImportCommitRow[]): boolean {
  return rows.some((row) => !row.skip && row.contra_account_id === null && row.pair_line_id === undefined);
}

// A generic file's amounts are in one signed column or in a debit and a credit column.
export type AmountMode = "single" | "debitCredit";

// Debit and credit only when the file has both of them and no amount column.
export function initialAmountMode(mapping: ColumnMapping): AmountMode {
  return !mapping.amount_col && mapping.debit_col && mapping.credit_col ? "debitCredit" : "single";
}

// The columns a generic preview sends: date, description and those of the chosen mode; null while any is missing.
export function mappedColumns(mapping: ColumnMapping, mode: AmountMode): Partial<ColumnMapping> | null {
  const { date_col, desc_col, amount_col, debit_col, credit_col } = mapping;
  if (!date_col || !desc_col) return null;
  if (mode === "single") return amount_col ? { date_col, desc_col, amount_col } : null;
  return debit_col && credit_col ? { date_col, desc_col, debit_col, credit_col } : null;
}

// The mapping a generic commit sends to be remembered: the columns the preview was made with, the others empty.
export function commitMapping(headers: readonly string[], sent: Partial<ColumnMapping>, dateFormat: DateFormat): CommitMapping {
  return {
    headers: [...headers],
    date_col: sent.date_col ?? "",
    desc_col: sent.desc_col ?? "",
    amount_col: sent.amount_col ?? "",
    debit_col: sent.debit_col ?? "",
    credit_col: sent.credit_col ?? "",
    date_format: dateFormat,
  };
}

// The earliest date among the rows (dates compare as text); "" for no rows.
export function earliestDate(rows: readonly Pick<ImportPreviewRow, "date">[]): string {
  let earliest = "";
  for (const { date } of rows) if (earliest === "" || date < earliest) earliest = date;
  return earliest;
}

// The number of pages of a preview; an empty preview still has its one page.
export function pageCount(rowCount: number): number {
  return Math.max(1, Math.ceil(rowCount / previewPageSize));
}

// The row indexes of page `page` (from 1): from `from` up to, not including, `to`.
export function pageBounds(page: number, rowCount: number): { from: number; to: number } {
  const from = (page - 1) * previewPageSize;
  return { from, to: Math.min(rowCount, from + previewPageSize) };
}

// The accounts a statement is imported to: the bank, card and clearing accounts that can hold lines.
export function importAccounts(accounts: readonly Account[]): Account[] {
  return accounts.filter((account) => isPostable(account) && (account.account_type === "asset" || account.account_type === "liability"));
}

// The account of the newest import of `format` when it can still be chosen; 0 when there is none.
export function lastUsedAccount(imports: readonly ImportListItem[], format: StatementFormat, choosable: readonly Account[]): number {
  let newest: ImportListItem | undefined;
  for (const item of imports) {
    if (item.format === format && (!newest || item.id > newest.id)) newest = item;
  }
  return newest && choosable.some((account) => account.id === newest.account_id) ? newest.account_id : 0;
}
