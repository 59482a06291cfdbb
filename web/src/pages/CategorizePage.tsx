// The queue of uncategorized transactions: one by one, ticked batches, splits, or the learned rules at once.
import { Fragment, useState } from "react";
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { X } from "lucide-react";
import { accountsQuery, isPostable, type Account } from "../api/accounts";
import { categoryMoveKeys, queryKeys } from "../api/keys";
import { useLineMoves } from "../api/lines";
import {
  applyRules,
  batchCategorize,
  categorizeTransaction,
  getCategorizeSuggestions,
  getFuzzySuggestions,
  listUncategorized,
  splitTransaction,
  type ApplyRulesResult,
  type SplitLineItem,
  type UncategorizedTransaction,
} from "../api/uncategorized";
import { AccountPicker } from "../components/AccountPicker";
import { BulkBar } from "../components/BulkBar";
import { fieldClass, plainButton, smallButton, smallPrimaryButton } from "../components/classes";
import { ErrorMessage } from "../components/ErrorMessage";
import { Money } from "../components/Money";
import { PageHeading } from "../components/PageHeading";
import { newSplit, SplitEditor } from "../components/SplitEditor";
import { useTicks } from "../components/useTicks";
import {
  chosenAccount,
  distinctLineIds,
  plural,
  rowKeys,
  rowSuggestion,
  sharedCategory,
  wholePercent,
  type RowSuggestion,
} from "../lib/categorize";
import type { SplitRow } from "../lib/split";

const columns = 8;

// A queue row as shown: the same line appears once per other line of its entry.
interface QueueRow {
  key: string;
  transaction: UncategorizedTransaction;
  suggestion: RowSuggestion;
}

// The split being written: which row it belongs to and its rows so far.
interface OpenSplit {
  rowKey: string;
  rows: readonly SplitRow[];
}

export function CategorizePage() {
  const queue = useQuery({ queryKey: queryKeys.uncategorized, queryFn: listUncategorized });
  const accounts = useQuery(accountsQuery());
  const exact = useQuery({ queryKey: queryKeys.categorizeSuggestions, queryFn: getCategorizeSuggestions });
  const fuzzy = useQuery({ queryKey: queryKeys.fuzzySuggestions, queryFn: getFuzzySuggestions });

  const [filter, setFilter] = useState("");
  // The user's own choices by line; a line without one shows its preselection.
  const [choices, setChoices] = useState<ReadonlyMap<number, number>>(() => new Map());
  const [notes, setNotes] = useState<ReadonlyMap<number, string>>(() => new Map());
  const [split, setSplit] = useState<OpenSplit | null>(null);
  const moves = useLineMoves(true);
  const rules = useApplyRules();

  const postable = (accounts.data ?? []).filter(isPostable);
  const offered = new Set(postable.map((account) => account.id));
  const present = (queue.data ?? []).filter((t) => !moves.gone.has(t.line_id));
  const keys = rowKeys(present);
  const rows: QueueRow[] = present.map((transaction, i) => ({
    key: keys[i] ?? "",
    transaction,
    suggestion: rowSuggestion(transaction.memo, exact.data, fuzzy.data?.suggestions, offered),
  }));
  const needle = filter.toLowerCase();
  const shown = rows.filter((row) => row.transaction.memo.toLowerCase().includes(needle));
  const ticks = useTicks(distinctLineIds(shown.map((row) => row.transaction)));

  const preselected = new Map(rows.map((row) => [row.transaction.line_id, row.suggestion.preselected]));
  const categoryOf = (lineId: number) => chosenAccount(choices, lineId, preselected.get(lineId) ?? 0);
  const noteOf = (lineId: number) => notes.get(lineId) ?? "";
  const ticked = distinctLineIds(present).filter((lineId) => ticks.ticks.has(lineId));
  const ready = ticked.filter((lineId) => categoryOf(lineId) !== 0);

  // Once saved, a line's choice, note and tick are of no more use.
  function forget(lineIds: readonly number[]) {
    setChoices((now) => without(now, lineIds));
    setNotes((now) => without(now, lineIds));
    ticks.forget(lineIds);
  }

  function choose(lineIds: readonly number[], accountId: number) {
    setChoices((now) => new Map([...now, ...lineIds.map((id) => [id, accountId] as const)]));
  }

  function saveOne(lineId: number) {
    const accountId = categoryOf(lineId);
    const note = noteOf(lineId);
    moves.move({ lineIds: [lineId], send: () => categorizeTransaction(lineId, accountId, note), onDone: () => forget([lineId]) });
  }

  function saveTicked() {
    const items = ready.map((lineId) => ({ line_id: lineId, account_id: categoryOf(lineId), memo: noteOf(lineId) }));
    moves.move({ lineIds: ready, send: () => batchCategorize(items), onDone: () => forget(ready) });
  }

  function saveSplit(lineId: number, shares: SplitLineItem[]) {
    moves.move({
      lineIds: [lineId],
      send: () => splitTransaction(lineId, shares),
      onDone: () => {
        setSplit(null);
        forget([lineId]);
      },
    });
  }

  if (queue.isPending) return <Heading />;
  if (queue.error) return <Heading error={queue.error.message} />;

  return (
    <div>
      <div className="mb-6 flex flex-wrap items-center gap-4">
        <PageHeading>Categorize Transactions</PageHeading>
        {present.length > 0 && (
          <>
            <button
              type="button"
              disabled={rules.apply.isPending}
              onClick={() => rules.apply.mutate()}
              className={`${plainButton} mb-6`}
            >
              {rules.apply.isPending ? "Applying..." : "Apply Rules"}
            </button>
            <div className="mb-6 flex items-center gap-1">
              <input
                type="search"
                placeholder="Filter by description..."
                value={filter}
                onChange={(e) => setFilter(e.target.value)}
                className={`${fieldClass} w-64`}
              />
              {filter !== "" && (
                <button type="button" title="Clear filter" onClick={() => setFilter("")} className="text-stone-400 hover:text-stone-800">
                  <X className="size-4" aria-hidden />
                </button>
              )}
            </div>
          </>
        )}
      </div>
      <ErrorMessage message={(moves.error ?? rules.apply.error ?? accounts.error)?.message} className="mb-4" />
      {rules.result && <AppliedRules result={rules.result} onDismiss={rules.dismiss} />}

      {present.length === 0 ? (
        <CaughtUp />
      ) : (
        <>
          {ticked.length > 0 && (
            <BulkBar
              ticked={ticked.length}
              accounts={postable}
              value={sharedCategory(ticked, categoryOf)}
              onChoose={(accountId) => choose(ticked, accountId)}
              allowCreate
              ready={ready.length}
              onSave={saveTicked}
            />
          )}
          <table className="w-full rounded bg-white text-sm shadow-sm">
            <thead className="border-b border-stone-200 text-left text-stone-500">
              <tr>
                <th className="w-8 px-3 py-2">
                  <input
                    type="checkbox"
                    aria-label="Select all"
                    checked={ticks.allTicked}
                    onChange={(e) => ticks.setAll(e.target.checked)}
                  />
                </th>
                <th className="w-28 px-3 py-2 font-medium">Date</th>
                <th className="px-3 py-2 font-medium">Description</th>
                <th className="px-3 py-2 font-medium">Notes</th>
                <th className="w-28 px-3 py-2 text-right font-medium">Amount</th>
                <th className="px-3 py-2 font-medium">Bank Account</th>
                <th className="px-3 py-2 font-medium">Category</th>
                <th className="px-3 py-2" />
              </tr>
            </thead>
            <tbody>
              {shown.map((row) => {
                const { transaction } = row;
                const lineId = transaction.line_id;
                const splitting = split?.rowKey === row.key ? split : null;
                return (
                  <Fragment key={row.key}>
                    <tr className="border-b border-stone-100 align-top">
                      <td className="px-3 py-2">
                        <input
                          type="checkbox"
                          aria-label={`Select ${transaction.memo}`}
                          checked={ticks.ticks.has(lineId)}
                          onChange={(e) => ticks.onRowChange(lineId, e)}
                        />
                      </td>
                      <td className="px-3 py-2 whitespace-nowrap">{transaction.date}</td>
                      <td className="px-3 py-2">{transaction.memo}</td>
                      <td className="px-3 py-2">
                        <input
                          type="text"
                          placeholder="Add note..."
                          aria-label={`Note for ${transaction.memo}`}
                          value={noteOf(lineId)}
                          onChange={(e) => {
                            const note = e.target.value;
                            setNotes((now) => new Map([...now, [lineId, note]]));
                          }}
                          className={`${fieldClass} w-40`}
                        />
                      </td>
                      <td className="px-3 py-2 text-right whitespace-nowrap">
                        <Money cents={transaction.amount} />
                      </td>
                      <td className="px-3 py-2 text-stone-600">{transaction.bank_account}</td>
                      <td className="w-72 px-3 py-2">
                        {!splitting && (
                          <CategoryChoice
                            accounts={postable}
                            value={categoryOf(lineId)}
                            suggestion={row.suggestion}
                            onChange={(accountId) => choose([lineId], accountId)}
                          />
                        )}
                      </td>
                      <td className="px-3 py-2 whitespace-nowrap">
                        <div className="flex gap-1">
                          {!splitting && (
                            <button
                              type="button"
                              disabled={categoryOf(lineId) === 0}
                              onClick={() => saveOne(lineId)}
                              className={smallPrimaryButton}
                            >
                              Save
                            </button>
                          )}
                          <button
                            type="button"
                            onClick={() => setSplit(splitting ? null : { rowKey: row.key, rows: newSplit })}
                            className={smallButton}
                          >
                            {splitting ? "Cancel" : "Split"}
                          </button>
                        </div>
                      </td>
                    </tr>
                    {splitting && (
                      <tr className="border-b border-stone-100">
                        <td colSpan={columns} className="px-3 py-3">
                          <SplitEditor
                            transaction={transaction}
                            accounts={postable}
                            rows={splitting.rows}
                            onRowsChange={(rows) => setSplit({ rowKey: row.key, rows })}
                            onSave={(shares) => saveSplit(lineId, shares)}
                            onCancel={() => setSplit(null)}
                          />
                        </td>
                      </tr>
                    )}
                  </Fragment>
                );
              })}
              {shown.length === 0 && (
                <tr>
                  <td colSpan={columns} className="px-3 py-6 text-center text-stone-500">
                    No transactions match the filter.
                  </td>
                </tr>
              )}
            </tbody>
          </table>
        </>
      )}
    </div>
  );
}

function Heading({ error }: { error?: string }) {
  return (
    <div>
      <PageHeading>Categorize Transactions</PageHeading>
      {error ? <ErrorMessage message={error} /> : <p className="text-stone-500">Loading...</p>}
    </div>
  );
}

function CaughtUp() {
  return (
    <div className="rounded bg-white px-6 py-12 text-center shadow-sm">
      <p className="text-lg font-semibold">All caught up!</p>
      <p className="text-stone-500">All transactions are categorized.</p>
    </div>
  );
}

// The picker of one row, marked when it holds what the history or a similar rule suggests.
function CategoryChoice({
  accounts,
  value,
  suggestion,
  onChange,
}: {
  accounts: readonly Account[];
  value: number;
  suggestion: RowSuggestion;
  onChange: (accountId: number) => void;
}) {
  const { exactId, fuzzy } = suggestion;
  return (
    <div>
      <div className="flex items-center gap-2">
        <div className="flex-1">
          <AccountPicker accounts={accounts} value={value} onChange={onChange} label="Category" allowCreate />
        </div>
        {value !== 0 && value === exactId && (
          <span className="rounded bg-green-100 px-1.5 py-0.5 text-xs text-green-800">Suggested</span>
        )}
      </div>
      {value !== 0 && fuzzy && value === fuzzy.account_id && (
        <p className="mt-1 text-xs text-stone-500" title={`Similar to: ${fuzzy.matched_memo}`}>
          ~{wholePercent(fuzzy.score)}% match: {fuzzy.matched_memo}
        </p>
      )}
    </div>
  );
}

// Applies every learned rule to the queue; the answer stays shown until dismissed.
function useApplyRules() {
  const queryClient = useQueryClient();
  const [result, setResult] = useState<ApplyRulesResult | null>(null);
  const apply = useMutation({
    mutationFn: applyRules,
    onSuccess: (answer) => {
      setResult(answer);
      return Promise.all(categoryMoveKeys.map((queryKey) => queryClient.invalidateQueries({ queryKey })));
    },
  });
  return { apply, result, dismiss: () => setResult(null) };
}

function AppliedRules({ result, onDismiss }: { result: ApplyRulesResult; onDismiss: () => void }) {
  if (result.applied === 0) {
    return <p className="mb-4 text-sm text-stone-600">No matching rules found for the remaining transactions.</p>;
  }
  return (
    <div className="mb-4 rounded border border-green-200 bg-green-50 p-4 text-sm" role="status">
      <div className="mb-2 flex items-center justify-between">
        <span className="font-medium text-green-800">
          Auto-categorized {result.applied} {plural(result.applied, "transaction")}
        </span>
        <button type="button" title="Dismiss" onClick={onDismiss} className="text-stone-400 hover:text-stone-800">
          <X className="size-4" aria-hidden />
        </button>
      </div>
      <table className="w-full">
        <tbody>
          {(result.items ?? []).map((item, i) => (
            <tr key={i}>
              <td className="py-0.5 pr-3 whitespace-nowrap">{item.date}</td>
              <td className="py-0.5 pr-3">{item.memo}</td>
              <td className="py-0.5 pr-3 text-right">
                <Money cents={item.amount} />
              </td>
              <td className="py-0.5">{item.account_name}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

function without<V>(map: ReadonlyMap<number, V>, ids: readonly number[]): Map<number, V> {
  const left = new Map(map);
  for (const id of ids) left.delete(id);
  return left;
}
