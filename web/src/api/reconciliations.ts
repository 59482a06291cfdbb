// Reconciling an account against a statement. Balances here are raw: debits minus credits.
import { request } from "./client";
import type { JournalLine } from "./journal";

export interface Reconciliation {
  id: number;
  account_id: number;
  statement_date: string;
  statement_bal: number;
  // Null while the reconciliation is open.
  reconciled_at: string | null;
  created_at: string;
}

export interface ReconciliationDetail extends Reconciliation {
  // The lines that can still be cleared for this statement; null when there are none.
  lines: JournalLine[] | null;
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
