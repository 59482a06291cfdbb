// Reconciling an account against a statement. Balances here are raw: debits minus credits.
import { queryOptions } from "@tanstack/react-query";
import { request } from "./client";
import type { JournalLine } from "./journal";
import { accountKeys, journalKeys, reconciliationKeys } from "./keys";
import { withQuery } from "./query";
import { useChange } from "./query-client";

export interface Reconciliation {
  id: number;
  account_id: number;
  statement_date: string;
  statement_bal: number;
  // Null while the reconciliation is open.
  reconciled_at: string | null;
  created_at: string;
}

// A line with its entry's date and memo, by which the screen tells lines apart.
export interface ReconcileLine extends JournalLine {
  date: string;
  entry_memo: string;
}

export interface ReconciliationDetail extends Reconciliation {
  // The lines that can still be cleared for this statement; null when there are none.
  lines: ReconcileLine[] | null;
  // Uncleared and cleared lines dated after the statement, for a later one.
  later_lines: ReconcileLine[];
  cleared_bal: number;
  difference: number;
}

export interface CreateReconciliationRequest {
  account_id: number;
  statement_date: string;
  statement_bal: number;
}

export interface UpdateReconciliationRequest {
  cleared_line_ids: number[];
  finalize: boolean;
}

export function createReconciliation(start: CreateReconciliationRequest): Promise<Reconciliation> {
  return request("POST", "/reconciliations", start);
}

// The account's reconciliations, open and finished, newest statement first.
export function listReconciliations(accountId: number): Promise<Reconciliation[]> {
  return request("GET", withQuery("/reconciliations", { account_id: accountId }));
}

export function getReconciliation(id: number): Promise<ReconciliationDetail> {
  return request("GET", `/reconciliations/${id}`);
}

// Saves which lines are cleared; with `finalize` also turns them reconciled, once the balances agree.
export function updateReconciliation(id: number, update: UpdateReconciliationRequest): Promise<ReconciliationDetail> {
  return request("PUT", `/reconciliations/${id}`, update);
}

// Flips one line between cleared and uncleared, outside any reconciliation.
export function toggleLineRecon(lineId: number): Promise<JournalLine> {
  return request("PATCH", `/journal-lines/${lineId}/recon`);
}

export function reconciliationsQuery(accountId: number) {
  return queryOptions({ queryKey: reconciliationKeys.list(accountId), queryFn: () => listReconciliations(accountId) });
}

export function reconciliationQuery(id: number) {
  return queryOptions({ queryKey: reconciliationKeys.detail(id), queryFn: () => getReconciliation(id) });
}

// Opening a reconciliation changes no line: only the account's list of reconciliations grows.
export function useStartReconciliation() {
  return useChange(createReconciliation, [reconciliationKeys.lists()]);
}

// Saving changes only the lines' status: no amount moves, so balances and statements stay.
// `onDone` runs with the answer before the reload.
export function useSaveReconciliation(id: number, onDone: (saved: ReconciliationDetail) => void) {
  return useChange(
    (update: UpdateReconciliationRequest) => updateReconciliation(id, update),
    [reconciliationKeys.detail(id), reconciliationKeys.lists(), accountKeys.ledgers(), journalKeys.all],
    onDone,
  );
}
