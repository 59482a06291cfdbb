// The queue of transactions still on the uncategorized account, and the ways of clearing it.
import { queryOptions } from "@tanstack/react-query";
import { request } from "./client";
import type { StatusAnswer } from "./journal";
import { uncategorizedKeys } from "./keys";
import { categoryMoveKeys, useLineMoves } from "./lines";
import { useChange } from "./query-client";

export interface UncategorizedCount {
  count: number;
}

// One queue row. An entry with more than two lines lists its uncategorized line once per other line.
export interface UncategorizedTransaction {
  line_id: number;
  entry_id: number;
  date: string;
  // The entry's memo, not the line's.
  memo: string;
  // Cents as the bank sees them: a deposit is positive, a payment negative.
  amount: number;
  bank_account: string;
  bank_account_id: number;
  // Another queue line that is the other half of this transfer.
  transfer_hint?: TransferHint;
}

// A queue line of the other account of a transfer, imported from that account's statement.
export interface TransferHint {
  line_id: number;
  entry_id: number;
  account_id: number;
  account_name: string;
  date: string;
}

// A rule whose memo resembles the row's, and how much.
export interface FuzzySuggestion {
  account_id: number;
  account_name: string;
  rule_id: number;
  // 0 to 1.
  score: number;
  matched_memo: string;
}

// Both suggestion maps are keyed by the normalized memo (see lib/memo).
export type CategorizeSuggestions = Record<string, number>;

export interface FuzzySuggestions {
  suggestions: Record<string, FuzzySuggestion>;
}

export interface ApplyRulesResultItem {
  date: string;
  memo: string;
  amount: number;
  account_name: string;
}

export interface ApplyRulesResult {
  applied: number;
  // Null when nothing was applied.
  items: ApplyRulesResultItem[] | null;
}

export interface BatchCategorizeItem {
  line_id: number;
  account_id: number;
  // The note written to the line; empty text for none.
  memo: string;
}

export interface CountAnswer {
  count: number;
  status: string;
}

// One share of a split; the amount is positive cents on the side of the line being split.
export interface SplitLineItem {
  account_id: number;
  amount: number;
  memo: string;
}

// Queue lines whose memos reduce to the same pattern.
export interface MemoGroup {
  // The group key; approvals name the group by it.
  normalized_memo: string;
  suggested_account_id: number | null;
  suggested_account_name: string;
  suggestion_source: "rule" | "history" | "fuzzy" | "";
  transaction_count: number;
  total_amount: number;
  sample_memos: string[];
  line_ids: number[];
  // Only for a "fuzzy" suggestion.
  fuzzy_suggestion?: FuzzySuggestion;
}

export interface SmartBatchResponse {
  groups: MemoGroup[];
  total_transactions: number;
  total_groups: number;
}

export interface SmartBatchApproval {
  normalized_memo: string;
  account_id: number;
}

export interface SmartBatchApproveResult {
  categorized: number;
  rules_created: number;
}

export function listUncategorized(): Promise<UncategorizedTransaction[]> {
  return request("GET", "/uncategorized");
}

export function getUncategorizedCount(): Promise<UncategorizedCount> {
  return request("GET", "/uncategorized/count");
}

// What the book's history did with each memo most recently.
export function getCategorizeSuggestions(): Promise<CategorizeSuggestions> {
  return request("GET", "/uncategorized/suggestions");
}

export function getFuzzySuggestions(): Promise<FuzzySuggestions> {
  return request("GET", "/uncategorized/fuzzy-suggestions");
}

export function applyRules(): Promise<ApplyRulesResult> {
  return request("POST", "/uncategorized/apply-rules");
}

export function categorizeTransaction(lineId: number, accountId: number, memo: string): Promise<StatusAnswer> {
  return request("PATCH", `/uncategorized/${lineId}`, { account_id: accountId, memo });
}

// All or nothing: one refused item leaves every line where it was.
export function batchCategorize(items: BatchCategorizeItem[]): Promise<CountAnswer> {
  return request("PATCH", "/uncategorized/batch", { items });
}

export function splitTransaction(lineId: number, splits: SplitLineItem[]): Promise<StatusAnswer> {
  return request("POST", `/uncategorized/${lineId}/split`, { splits });
}

// Completes the line's entry with the other half of the transfer, whose own entry goes.
export function pairTransfer(lineId: number, otherLineId: number): Promise<StatusAnswer> {
  return request("POST", `/uncategorized/${lineId}/pair`, { line_id: otherLineId });
}

export function getSmartBatchGroups(): Promise<SmartBatchResponse> {
  return request("GET", "/uncategorized/smart-batch");
}

export function approveSmartBatch(approvals: SmartBatchApproval[]): Promise<SmartBatchApproveResult> {
  return request("POST", "/uncategorized/smart-batch", { approvals });
}

export function uncategorizedQuery() {
  return queryOptions({ queryKey: uncategorizedKeys.list(), queryFn: listUncategorized });
}

export function uncategorizedCountQuery() {
  return queryOptions({ queryKey: uncategorizedKeys.count(), queryFn: getUncategorizedCount });
}

export function categorizeSuggestionsQuery() {
  return queryOptions({ queryKey: uncategorizedKeys.suggestions(), queryFn: getCategorizeSuggestions });
}

export function fuzzySuggestionsQuery() {
  return queryOptions({ queryKey: uncategorizedKeys.fuzzySuggestions(), queryFn: getFuzzySuggestions });
}

export function smartBatchQuery() {
  return queryOptions({ queryKey: uncategorizedKeys.smartBatch(), queryFn: getSmartBatchGroups });
}

// Moves every queue line a rule explains and counts the rules' hits. `onDone` runs with the answer
// before the stale data reloads.
export function useApplyRules(onDone: (result: ApplyRulesResult) => void) {
  return useChange(applyRules, categoryMoveKeys, onDone);
}

// Moves the approved groups' lines and learns a rule for each.
export function useApproveSmartBatch() {
  return useChange(approveSmartBatch, categoryMoveKeys);
}

// The moves of the categorize screen: queue lines to a category, one or a batch at a time, or split
// over several. `onDone` runs once the server has taken the move.
export function useQueueMoves() {
  const { move, ...moves } = useLineMoves(true);
  return {
    ...moves,
    categorize: (lineId: number, accountId: number, memo: string, onDone: () => void) =>
      move({ lineIds: [lineId], send: () => categorizeTransaction(lineId, accountId, memo), stale: categoryMoveKeys, onDone }),
    categorizeBatch: (items: BatchCategorizeItem[], onDone: () => void) =>
      move({ lineIds: items.map((item) => item.line_id), send: () => batchCategorize(items), stale: categoryMoveKeys, onDone }),
    split: (lineId: number, splits: SplitLineItem[], onDone: () => void) =>
      move({ lineIds: [lineId], send: () => splitTransaction(lineId, splits), stale: categoryMoveKeys, onDone }),
    // Both halves leave the queue: the line moves to the other account and the other half's entry goes.
    mergeTransfer: (lineId: number, hint: TransferHint, onDone: () => void) =>
      move({ lineIds: [lineId, hint.line_id], send: () => pairTransfer(lineId, hint.line_id), stale: categoryMoveKeys, onDone }),
  };
}
