// Journal entries and their lines.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { request } from "./client";
import { lineKeys } from "./keys";
import { withQuery, type Paginated } from "./query";
import { invalidateKeys } from "./query-client";

export type ReconStatus = "uncleared" | "cleared" | "reconciled";

export interface JournalLine {
  id: number;
  entry_id: number;
  account_id: number;
  // Left out by the server when empty.
  account_name?: string;
  account_code?: string;
  // Cents; exactly one of the two is positive.
  debit: number;
  credit: number;
  memo: string;
  recon_status: ReconStatus;
}

export interface JournalEntry {
  id: number;
  date: string;
  memo: string;
  source: "manual" | "import" | "reversal";
  ref_entry_id: number | null;
  // Left out by the server when the entry has no lines.
  lines?: JournalLine[];
  created_at: string;
}

export interface JournalEntryFilter {
  from?: string;
  to?: string;
  account_id?: number;
  page?: number;
  per_page?: number;
}

export interface NewJournalLine {
  account_id: number;
  debit: number;
  credit: number;
  memo: string;
}

export interface CreateJournalEntryRequest {
  date: string;
  memo: string;
  lines: NewJournalLine[];
}

export interface LineAmounts {
  id: number;
  debit: number;
  credit: number;
}

export interface UpdateJournalEntryRequest {
  date?: string;
  memo?: string;
  lines?: LineAmounts[];
}

export interface StatusAnswer {
  status: string;
}

export function listJournalEntries(filter: JournalEntryFilter = {}): Promise<Paginated<JournalEntry>> {
  return request("GET", withQuery("/journal-entries", { ...filter }));
}

export function getJournalEntry(id: number): Promise<JournalEntry> {
  return request("GET", `/journal-entries/${id}`);
}

export function createJournalEntry(entry: CreateJournalEntryRequest): Promise<JournalEntry> {
  return request("POST", "/journal-entries", entry);
}

export function updateJournalEntry(id: number, changes: UpdateJournalEntryRequest): Promise<JournalEntry> {
  return request("PUT", `/journal-entries/${id}`, changes);
}

// Posts a new entry that undoes this one; answers the new entry.
export function reverseJournalEntry(id: number): Promise<JournalEntry> {
  return request("POST", `/journal-entries/${id}/reverse`);
}

export function deleteJournalEntry(id: number): Promise<StatusAnswer> {
  return request("DELETE", `/journal-entries/${id}`);
}

// Moves one line to another account, amounts unchanged.
export function updateLineAccount(lineId: number, accountId: number): Promise<StatusAnswer> {
  return request("PATCH", `/journal-lines/${lineId}/account`, { account_id: accountId });
}

// A change to journal lines. `onDone` runs first, so a screen can leave a deleted entry
// before its data is reloaded; the mutation stays pending until the reload is done.
export function useLinesMutation<TData, TVariables>(
  mutationFn: (variables: TVariables) => Promise<TData>,
  onDone?: (data: TData, variables: TVariables) => void,
) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn,
    onSuccess: (data, variables) => {
      onDone?.(data, variables);
      // Balances, ledgers and entries reload.
      return invalidateKeys(queryClient, lineKeys);
    },
  });
}
