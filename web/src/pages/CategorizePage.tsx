// The queue of uncategorized transactions: one by one, ticked batches, splits, or the learned rules at once.
import { Fragment, useMemo, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { accountsQuery, isPostable, type Account } from "../api/accounts";
import {
  categorizeSuggestionsQuery,
  fuzzySuggestionsQuery,
  uncategorizedQuery,
  useApplyRules,
  useQueueMoves,
  type ApplyRulesResult,
  type SplitLineItem,
  type TransferHint,
  type UncategorizedTransaction,
} from "../api/uncategorized";
import { BulkBar } from "../components/BulkBar";
import { CategoryPicker } from "../components/CategoryPicker";
import { CaughtUp } from "../components/CaughtUp";
import { fieldClass, plainButton, smallButton } from "../components/classes";
import { DismissButton } from "../components/DismissButton";
import { ErrorMessage } from "../components/ErrorMessage";
import { columnCount, LineTable, RowButtons, TickCell, type Heading } from "../components/LineTable";
import { Money } from "../components/Money";
import { useNotify } from "../components/Notices";
import { PageHeading } from "../components/PageHeading";
import { newSplit, SplitEditor } from "../components/SplitEditor";
import { RowKeyHelp } from "../components/RowKeyHelp";
import { rowFocusClass, rowProps, useRowKeys } from "../components/useRowKeys";
import { useTicks } from "../components/useTicks";
import { useVirtualRows } from "../components/useVirtualRows";
import {
  chosenAccount,
  distinctLineIds,
  plural,
  rowKeys,
  rowSuggestion,
  transferHintText,
  wholePercent,
  withChoice,
  without,
  type RowSuggestion,
} from "../lib/categorize";
import { categorizedText, countText } from "../lib/notices";
import type { SplitRow } from "../lib/split";

const headings: readonly Heading[] = [
  { label: "Date", className: "w-28" },
  { label: "Description" },
  { label: "Notes" },
  { label: "Amount", className: "w-28 text-right" },
  { label: "Bank Account" },
  { label: "Category" },
];
const columns = columnCount(headings);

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
  const queue = useQuery(uncategorizedQuery());
  const accounts = useQuery(accountsQuery());
  const exact = useQuery(categorizeSuggestionsQuery());
  const fuzzy = useQuery(fuzzySuggestionsQuery());

  const [filter, setFilter] = useState("");
  // The user's own choices by line; a line without one shows its preselection.
  const [choices, setChoices] = useState<ReadonlyMap<number, number>>(() => new Map());
  const [notes, setNotes] = useState<ReadonlyMap<number, string>>(() => new Map());
  const [split, setSplit] = useState<OpenSplit | null>(null);
  const moves = useQueueMoves();
  const notify = useNotify();
  // The answer of Apply Rules stays shown until dismissed.
  const [applied, setApplied] = useState<ApplyRulesResult | null>(null);
  const apply = useApplyRules(setApplied);

  const postable = useMemo(() => (accounts.data ?? []).filter(isPostable), [accounts.data]);
  const present = useMemo(() => (queue.data ?? []).filter((t) => !moves.gone.has(t.line_id)), [queue.data, moves.gone]);
  // Worked out again only when the queue or the suggestions change, not on every letter of a note or the filter.
  const rows = useMemo(() => {
    const offered = new Set(postable.map((account) => account.id));
    const keys = rowKeys(present);
    return present.map((transaction, i): QueueRow => ({
      key: keys[i] ?? "",
      transaction,
      suggestion: rowSuggestion(transaction.memo, exact.data, fuzzy.data?.suggestions, offered),
    }));
  }, [present, postable, exact.data, fuzzy.data]);
  const needle = filter.toLowerCase();
  const shown = useMemo(() => rows.filter((row) => row.transaction.memo.toLowerCase().includes(needle)), [rows, needle]);
  const ticks = useTicks(distinctLineIds(shown.map((row) => row.transaction)));

  const preselected = new Map(rows.map((row) => [row.transaction.line_id, row.suggestion.preselected]));
  const categoryOf = (lineId: number) => chosenAccount(choices, lineId, preselected.get(lineId) ?? 0);
  const noteOf = (lineId: number) => notes.get(lineId) ?? "";
  const ticked = distinctLineIds(present).filter((lineId) => ticks.ticks.has(lineId));

  // Once saved, a line's choice, note and tick are of no more use.
  function forget(lineIds: readonly number[]) {
    setChoices((now) => without(now, lineIds));
    setNotes((now) => without(now, lineIds));
    ticks.forget(lineIds);
  }

  function choose(lineIds: readonly number[], accountId: number) {
    setChoices((now) => withChoice(now, lineIds, accountId));
  }

  function saveOne(lineId: number, accountId = categoryOf(lineId)) {
    const note = noteOf(lineId);
    moves.categorize(lineId, accountId, note, () => {
      forget([lineId]);
      notify.success(categorizedText(1));
    });
  }

  function saveTicked(ready: number[]) {
    const items = ready.map((lineId) => ({ line_id: lineId, account_id: categoryOf(lineId), memo: noteOf(lineId) }));
    moves.categorizeBatch(items, () => {
      forget(ready);
      notify.success(categorizedText(items.length));
    });
  }

  // The other half's line leaves the queue with this one: its entry is merged into this line's.
  function mergeTransfer(lineId: number, hint: TransferHint) {
    moves.mergeTransfer(lineId, hint, () => {
      forget([lineId, hint.line_id]);
      notify.success(`Transfer with ${hint.account_name} recorded`);
    });
  }

  function saveSplit(lineId: number, shares: SplitLineItem[]) {
    moves.split(lineId, shares, () => {
      setSplit(null);
      forget([lineId]);
      notify.success(`Split 1 transaction into ${countText(shares.length, "category", "categories")}`);
    });
  }

  const virtual = useVirtualRows(shown.length);
  const nav = useRowKeys({
    count: shown.length,
    reveal: virtual.reveal,
    onSplit: (index) => {
      const row = shown[index];
      if (row) setSplit({ rowKey: row.key, rows: newSplit });
    },
    // A category chosen from the keys is saved at once.
    onPicked: (index, accountId) => {
      const row = shown[index];
      if (row && accountId !== 0) saveOne(row.transaction.line_id, accountId);
    },
  });
  const { setPage } = nav;

  if (queue.isPending) return <Heading />;
  if (queue.error) return <Heading error={queue.error.message} />;

  return (
    <div ref={setPage} tabIndex={-1} className="outline-none">
      <div className="mb-6 flex flex-wrap items-center gap-x-4">
        <PageHeading>Categorize Transactions</PageHeading>
        {present.length > 0 && (
          <>
            <button type="button" disabled={apply.isPending} onClick={() => apply.mutate()} className={`${plainButton} mb-6`}>
              {apply.isPending ? "Applying..." : "Apply Rules"}
            </button>
            <div className="mb-6 flex items-center gap-1">
              <input
                type="search"
                placeholder="Filter by description..."
                value={filter}
                onChange={(e) => setFilter(e.target.value)}
                className={`${fieldClass} w-64`}
              />
              {filter !== "" && <DismissButton title="Clear filter" onClick={() => setFilter("")} />}
            </div>
          </>
        )}
      </div>
      <ErrorMessage message={(moves.error ?? apply.error ?? accounts.error)?.message} className="mb-4" />
      {applied && <AppliedRules result={applied} onDismiss={() => setApplied(null)} />}

      {present.length === 0 ? (
        <CaughtUp>All transactions are categorized.</CaughtUp>
      ) : (
        <>
          <BulkBar ticked={ticked} accounts={postable} categoryOf={categoryOf} onChoose={choose} allowCreate onSave={saveTicked} />
          <LineTable
            headings={headings}
            ticks={ticks}
            rows={shown}
            empty="No transactions match the filter."
            virtual={virtual}
            nav={nav}
            renderRow={(row, index) => {
              const { transaction } = row;
              const lineId = transaction.line_id;
              const splitting = split?.rowKey === row.key ? split : null;
              const hint = transaction.transfer_hint;
              return (
                <Fragment key={row.key}>
                  <tr {...rowProps(index)} className={`border-b border-stone-100 align-top ${rowFocusClass}`}>
                    <TickCell ticks={ticks} line={transaction} />
                    <td className="px-3 py-2 whitespace-nowrap">{transaction.date}</td>
                    <td className="cell-grow px-3 py-2">
                      {transaction.memo}
                      {hint && (
                        <p className="mt-1 text-xs whitespace-nowrap text-teal-700">{transferHintText(transaction.amount, hint)}</p>
                      )}
                    </td>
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
                          amount={transaction.amount}
                          onChange={(accountId) => choose([lineId], accountId)}
                        />
                      )}
                    </td>
                    <RowButtons canSave={categoryOf(lineId) !== 0} onSave={splitting ? undefined : () => saveOne(lineId)}>
                      {hint && !splitting && (
                        <button type="button" onClick={() => mergeTransfer(lineId, hint)} className={smallButton}>
                          Merge transfer
                        </button>
                      )}
                      <button
                        type="button"
                        onClick={() => setSplit(splitting ? null : { rowKey: row.key, rows: newSplit })}
                        className={smallButton}
                      >
                        {splitting ? "Cancel" : "Split"}
                      </button>
                    </RowButtons>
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
            }}
          />
        </>
      )}
      {nav.helpOpen && <RowKeyHelp split onClose={nav.closeHelp} />}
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

// The picker of one row, marked when it holds what the history or a similar rule suggests.
function CategoryChoice({
  accounts,
  value,
  suggestion,
  amount,
  onChange,
}: {
  accounts: readonly Account[];
  value: number;
  suggestion: RowSuggestion;
  amount: number;
  onChange: (accountId: number) => void;
}) {
  const { exactId, fuzzy } = suggestion;
  return (
    <div>
      <CategoryPicker
        accounts={accounts}
        value={value}
        onChange={onChange}
        suggested={value !== 0 && value === exactId}
        amount={amount}
      />
      {value !== 0 && fuzzy && value === fuzzy.account_id && (
        <p className="mt-1 text-xs text-stone-500" title={`Similar to: ${fuzzy.matched_memo}`}>
          ~{wholePercent(fuzzy.score)}% match: {fuzzy.matched_memo}
        </p>
      )}
    </div>
  );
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
        <DismissButton title="Dismiss" onClick={onDismiss} />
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
