// Lines already on a category: searched by memo and moved to another one; and the moves themselves.
import { useState } from "react";
import { queryOptions, useMutation, useQueryClient, type QueryClient, type QueryKey } from "@tanstack/react-query";
import { request } from "./client";
import type { CountAnswer, UncategorizedCount, UncategorizedTransaction } from "./uncategorized";
import { updateLineAccount, type StatusAnswer } from "./journal";
import { journalKeys, journalLineKeys, lineFigureKeys, ruleKeys, uncategorizedKeys } from "./keys";
import { withQuery } from "./query";
import { invalidateKeys } from "./query-client";

export interface RecategorizeItem {
  line_id: number;
  account_id: number;
}

// The lines of one income or expense account whose entry memo contains `memo`, newest first.
export function searchJournalLines(accountId: number, memo: string): Promise<UncategorizedTransaction[]> {
  return request("GET", withQuery("/journal-lines/search", { account_id: accountId, memo }));
}

// Moves one line; its own memo is emptied.
export function recategorizeTransaction(lineId: number, accountId: number): Promise<StatusAnswer> {
  return request("PATCH", `/journal-lines/${lineId}/recategorize`, { account_id: accountId });
}

// All or nothing, like the queue's batch.
export function batchRecategorize(items: RecategorizeItem[]): Promise<CountAnswer> {
  return request("PATCH", "/journal-lines/batch-recategorize", { items });
}

// The lines found so far stay while the memo is typed; another account starts afresh.
export function lineSearchQuery(accountId: number, memo: string) {
  return queryOptions({
    queryKey: journalLineKeys.search(accountId, memo),
    queryFn: () => searchJournalLines(accountId, memo),
    enabled: accountId !== 0,
    placeholderData: (previous, previousQuery) => (previousQuery?.queryKey[2] === accountId ? previous : undefined),
  });
}

// A line moved to another category changes the figures drawn from lines and the entries holding it,
// and, because every such move teaches a rule, the rules.
export const categoryMoveKeys = [...lineFigureKeys, journalKeys.all, ruleKeys.all] as const;

interface LineMove {
  // The lines the move takes out of the screen's list.
  lineIds: readonly number[];
  send: () => Promise<unknown>;
  // What the move makes stale.
  stale: readonly QueryKey[];
  // Runs once the server has taken the move, before the stale data is read again.
  onDone?: () => void;
}

// Moves of lines out of a screen's list. The lines leave the list at once (`gone`) and come back
// when the server refuses; once taken, they stay hidden until the lists have been read again.
// With `countsQueue` the uncategorized count falls with them at once, and rises back on failure.
// Several moves may run at the same time.
export function useLineMoves(countsQueue: boolean) {
  const queryClient = useQueryClient();
  const [gone, setGone] = useState<ReadonlySet<number>>(() => new Set());
  const mutation = useMutation({
    mutationFn: (move: LineMove) => move.send(),
    onMutate: async (move) => {
      setGone((now) => new Set([...now, ...move.lineIds]));
      if (!countsQueue) return;
      // A count already on its way would undo the lowering.
      await queryClient.cancelQueries({ queryKey: uncategorizedKeys.count() });
      shiftCount(queryClient, -new Set(move.lineIds).size);
    },
    onError: (_error, move) => {
      setGone((now) => without(now, move.lineIds));
      if (countsQueue) shiftCount(queryClient, new Set(move.lineIds).size);
    },
    onSuccess: (_answer, move) => move.onDone?.(),
    onSettled: async (_answer, error, move) => {
      await invalidateKeys(queryClient, move.stale);
      if (!error) setGone((now) => without(now, move.lineIds));
    },
  });
  return { gone, move: mutation.mutate, error: mutation.error, isPending: mutation.isPending };
}

// The moves of the recategorize screen: lines of one profit-and-loss account to another category,
// one or a batch at a time, or back to the queue. `onDone` runs once the server has taken the move.
export function useRecategorizeMoves() {
  const { move, ...moves } = useLineMoves(false);
  return {
    ...moves,
    recategorize: (lineId: number, accountId: number, onDone: () => void) =>
      move({ lineIds: [lineId], send: () => recategorizeTransaction(lineId, accountId), stale: categoryMoveKeys, onDone }),
    recategorizeBatch: (items: RecategorizeItem[], onDone: () => void) =>
      move({ lineIds: items.map((item) => item.line_id), send: () => batchRecategorize(items), stale: categoryMoveKeys, onDone }),
    // A plain change of account, which teaches no rule.
    uncategorize: (lineId: number, uncategorizedId: number, onDone: () => void) =>
      move({
        lineIds: [lineId],
        send: () => updateLineAccount(lineId, uncategorizedId),
        stale: [...lineFigureKeys, journalKeys.all],
        onDone,
      }),
  };
}

function shiftCount(queryClient: QueryClient, by: number) {
  queryClient.setQueryData<UncategorizedCount>(uncategorizedKeys.count(), (now) => (now === undefined ? now : { count: now.count + by }));
}

function without(set: ReadonlySet<number>, ids: readonly number[]): Set<number> {
  const left = new Set(set);
  for (const id of ids) left.delete(id);
  return left;
}
