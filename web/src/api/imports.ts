// Statement import: a generic file's columns, the preview of a file's rows, the commit of the reviewed rows,
// and the past imports with their undo.
import { queryOptions, useMutation } from "@tanstack/react-query";
import { postForm, request } from "./client";
import { importKeys, journalKeys, lineFigureKeys, ruleKeys } from "./keys";
import { useChange } from "./query-client";

export type StatementFormat = "chase_checking" | "chase_credit" | "stripe_payout" | "generic" | "ofx";

// Header names of a generic file, as written in it; the empty text leaves a field unmapped.
export interface ColumnMapping {
  date_col: string;
  desc_col: string;
  amount_col: string;
  debit_col: string;
  credit_col: string;
}

// How a generic file's slashed dates are read: as the file shows, month first, day first or year first.
export type DateFormat = "auto" | "mdy" | "dmy" | "ymd";

// The mapping and account of the last commit of a file with the same header row.
export interface SavedMapping extends ColumnMapping {
  account_id: number;
  date_format: DateFormat;
}

// What a generic commit sends so the next file of the same layout is mapped for the user.
export interface CommitMapping extends ColumnMapping {
  // The header names as the headers answer gave them.
  headers: string[];
  date_format: DateFormat;
}

export interface ImportHeadersResponse {
  headers: string[];
  // The server's guess from the header names; every field is present.
  mapping: ColumnMapping;
  // The guessed date column's dates read either month first or day first: the user must say which.
  date_order_ambiguous: boolean;
  saved_mapping: SavedMapping | null;
}

// The other half of a transfer: a line the book already holds for the same money moving between the imported
// account and another of the business's own accounts.
export interface TransferMatch {
  entry_id: number;
  // The line the commit moves onto the imported account; for a recorded transfer, the line already on it.
  line_id: number;
  // The other account of the transfer.
  account_id: number;
  account_name: string;
  // The entry's date and memo.
  date: string;
  memo: string;
  // "possible" when only the amount and the date agree.
  confidence: "high" | "possible";
  // The book already records both halves: importing the row would count the transfer twice.
  recorded?: true;
}

// One parsed row. Keys the server leaves out when empty are optional here.
export interface ImportPreviewRow {
  date: string;
  description: string;
  // Cents on the imported account: positive is debited to it. The net amount of a payout row.
  amount: number;
  hash: string;
  // An earlier import recorded the same hash.
  duplicate: boolean;
  gross?: number;
  fee?: number;
  // The payout row's reporting category: "charge", "refund", ...
  category?: string;
  auto_account_id?: number;
  auto_category?: string;
  auto_split?: boolean;
  fuzzy_account_id?: number;
  fuzzy_category?: string;
  fuzzy_score?: number;
  // A payout row's currency (lower case), when it is not US dollars.
  currency?: string;
  // Why the amount deserves a second look, such as an amount written in scientific notation.
  warning?: string;
  transfer?: TransferMatch;
  // The bank's own id of a bank download's transaction.
  fitid?: string;
}

// One statement of a bank download that holds several.
export interface BankStatement {
  index: number;
  type: "bank" | "credit_card";
  // The account id as the bank names it, shortened to its last characters.
  account: string;
  currency: string;
  rows: number;
}

export interface ImportPreviewResponse {
  rows: ImportPreviewRow[];
  // The dates were read month first but could as well be day first.
  date_order_ambiguous: boolean;
  // Present when rows are in another currency than the book's.
  currency_warning?: string;
  // The account's balance before the file's earliest row (raw cents: debits minus credits), when every row
  // carries a running balance.
  opening_balance?: number;
  // Bank downloads only.
  statements?: BankStatement[];
  // The bank's closing balance (raw cents: debits minus credits) and its date, when the download gives one.
  statement_balance?: number;
  statement_date?: string;
}

export interface PreviewRequest {
  file: File;
  format: StatementFormat;
  accountId: number;
  // Generic files only; unset fields are not sent.
  columns?: Partial<ColumnMapping>;
  dateFormat?: DateFormat;
  // Bank downloads only: which of the file's statements, from 0.
  statement?: number;
}

export interface ImportCommitRow {
  date: string;
  description: string;
  amount: number;
  hash: string;
  // The chosen category; null lets rules or the uncategorized account take the row.
  contra_account_id: number | null;
  skip: boolean;
  gross?: number;
  fee?: number;
  no_auto_rule?: boolean;
  // Echoed from the preview row.
  currency?: string;
  // The row completes the entry holding this line instead of posting one of its own.
  pair_line_id?: number;
  // Echoed from the preview row.
  fitid?: string;
  // The user chose the category for this row: the commit teaches a rule from it.
  learn?: boolean;
}

export interface ImportCommitRequest {
  format: StatementFormat;
  account_id: number;
  filename: string;
  // Payout files: where processing fees go; absent sends them to the uncategorized account.
  fee_account_id?: number;
  rows: ImportCommitRow[];
  // The user accepts rows in another currency as dollars.
  allow_currency?: boolean;
  // Generic files: remembered for the next file with the same header row.
  mapping?: CommitMapping;
}

export interface Import {
  id: number;
  filename: string;
  account_id: number;
  format: StatementFormat;
  row_count: number;
  imported_at: string;
  auto_categorized: number;
  // Rows that completed the other half of a transfer.
  transfers_paired: number;
}

// One past import as the list shows it.
export interface ImportListItem {
  id: number;
  filename: string;
  account_id: number;
  // Empty when the account is gone.
  account_name: string;
  format: StatementFormat;
  row_count: number;
  // UTC database time.
  imported_at: string;
  // Its journal entries still in the book, and their reconciled lines.
  entries: number;
  reconciled_lines: number;
  // Present on card imports made while card amounts were read with the opposite sign.
  old_card_sign?: true;
}

export interface UndoImportAnswer {
  status: "ok";
  entries_deleted: number;
}

export function getImportHeaders(file: File): Promise<ImportHeadersResponse> {
  const form = new FormData();
  form.append("file", file);
  return postForm("/imports/headers", form);
}

export function previewImport({
  file,
  format,
  accountId,
  columns = {},
  dateFormat,
  statement,
}: PreviewRequest): Promise<ImportPreviewResponse> {
  const form = new FormData();
  form.append("file", file);
  form.append("format", format);
  form.append("account_id", String(accountId));
  for (const [name, header] of Object.entries(columns)) {
    if (header) form.append(name, header);
  }
  // Left out, the server reads the order from the file.
  if (dateFormat && dateFormat !== "auto") form.append("date_format", dateFormat);
  if (statement !== undefined) form.append("statement", String(statement));
  return postForm("/imports/preview", form);
}

export function commitImport(commit: ImportCommitRequest): Promise<Import> {
  return request("POST", "/imports/commit", commit);
}

export function listImports(): Promise<ImportListItem[]> {
  return request("GET", "/imports");
}

export function undoImport(id: number): Promise<UndoImportAnswer> {
  return request("DELETE", `/imports/${id}`);
}

export function importsQuery() {
  return queryOptions({ queryKey: importKeys.list(), queryFn: listImports });
}

// Reading a file's columns or previewing its rows writes nothing, so nothing reloads.
export function useImportHeaders() {
  return useMutation({ mutationFn: getImportHeaders });
}

export function usePreviewImport() {
  return useMutation({ mutationFn: previewImport });
}

// A commit posts entries, which also fill the uncategorized queue, and counts hits on the rules it used.
// `onDone` runs first, so the screen can move on while the stale data reloads.
export function useCommitImport(onDone: (answer: Import, commit: ImportCommitRequest) => void) {
  return useChange(commitImport, [...lineFigureKeys, journalKeys.lists(), ruleKeys.all], onDone);
}

// An undo deletes the import's entries, wherever their lines were moved: every figure drawn from lines,
// the journal, and the list of imports itself reload.
export const undoImportStale = [...lineFigureKeys, journalKeys.all];

export function useUndoImport() {
  return useChange(undoImport, undoImportStale);
}
