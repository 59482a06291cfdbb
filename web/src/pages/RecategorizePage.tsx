// Moving lines from one income or expense account to another, or back to the uncategorized queue.
import { useId, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { accountsQuery, isPostable, uncategorizedCode, type Account, type AccountType } from "../api/accounts";
import { lineSearchQuery, useRecategorizeMoves } from "../api/lines";
import { AccountPicker } from "../components/AccountPicker";
import { AccountSelect } from "../components/AccountSelect";
import { BulkBar } from "../components/BulkBar";
import { fieldClass, smallButton } from "../components/classes";
import { ErrorMessage } from "../components/ErrorMessage";
import { LineTable, RowButtons, TickCell, type Heading } from "../components/LineTable";
import { Money } from "../components/Money";
import { useNotify } from "../components/Notices";
import { PageHeading } from "../components/PageHeading";
import { RowKeyHelp } from "../components/RowKeyHelp";
import { rowFocusClass, rowProps, useRowKeys } from "../components/useRowKeys";
import { useTicks } from "../components/useTicks";
import { useVirtualRows } from "../components/useVirtualRows";
import { distinctLineIds, rowKeys, withChoice, without } from "../lib/categorize";
import { recategorizedText } from "../lib/notices";

const headings: readonly Heading[] = [
  { label: "Date", className: "w-28" },
  { label: "Description" },
  { label: "Amount", className: "w-28 text-right" },
  { label: "Current Account" },
  { label: "New Category", className: "w-72" },
];
const profitAndLossTypes: readonly AccountType[] = ["expense", "income", "cogs", "other_income", "other_expense"];

// Lines can be moved off any account that takes postings and shows on the profit and loss.
function isSource(account: Account): boolean {
  return profitAndLossTypes.includes(account.account_type) && !account.placeholder && account.active;
}

export function RecategorizePage() {
  const accounts = useQuery(accountsQuery());
  const sourceFieldId = useId();
  const [sourceId, setSourceId] = useState(0);
  const [filter, setFilter] = useState("");
  const [choices, setChoices] = useState<ReadonlyMap<number, number>>(() => new Map());
  const moves = useRecategorizeMoves();
  const notify = useNotify();

  const lines = useQuery(lineSearchQuery(sourceId, filter));

  const all = accounts.data ?? [];
  const source = all.find((account) => account.id === sourceId);
  const uncategorized = all.find((account) => account.code === uncategorizedCode);
  const postable = all.filter(isPostable);
  const present = (lines.data ?? []).filter((line) => !moves.gone.has(line.line_id));
  const keys = rowKeys(present);
  const order = distinctLineIds(present);
  const ticks = useTicks(order);
  const categoryOf = (lineId: number) => choices.get(lineId) ?? 0;
  const ticked = order.filter((lineId) => ticks.ticks.has(lineId));

  function chooseSource(accountId: number) {
    setSourceId(accountId);
    setChoices(new Map());
    ticks.clear();
  }

  function choose(lineIds: readonly number[], accountId: number) {
    setChoices((now) => withChoice(now, lineIds, accountId));
  }

  function forget(lineIds: readonly number[]) {
    setChoices((now) => without(now, lineIds));
    ticks.forget(lineIds);
  }

  function save(lineId: number, accountId = categoryOf(lineId)) {
    moves.recategorize(lineId, accountId, () => {
      forget([lineId]);
      notify.success(recategorizedText(1));
    });
  }

  const virtual = useVirtualRows(present.length);
  // A category chosen from the keys is saved at once.
  const nav = useRowKeys({
    count: present.length,
    reveal: virtual.reveal,
    onPicked: (index, accountId) => {
      const line = present[index];
      if (line && accountId !== 0) save(line.line_id, accountId);
    },
  });
  const { setPage } = nav;

  function saveTicked(ready: number[]) {
    const items = ready.map((lineId) => ({ line_id: lineId, account_id: categoryOf(lineId) }));
    moves.recategorizeBatch(items, () => {
      forget(ready);
      notify.success(recategorizedText(items.length));
    });
  }

  return (
    <div ref={setPage} tabIndex={-1} className="outline-none">
      <PageHeading>Recategorize Transactions</PageHeading>
      <div className="mb-4 flex flex-wrap items-center gap-4 text-sm">
        <label htmlFor={sourceFieldId}>Source account:</label>
        <AccountSelect
          id={sourceFieldId}
          accounts={all.filter(isSource)}
          none="Select an account..."
          value={sourceId}
          onChange={chooseSource}
          className={fieldClass}
        />
        {sourceId !== 0 && (
          <input
            type="search"
            placeholder="Filter by memo..."
            value={filter}
            onChange={(e) => setFilter(e.target.value)}
            className={`${fieldClass} w-64`}
          />
        )}
      </div>
      <ErrorMessage message={(moves.error ?? lines.error ?? accounts.error)?.message} className="mb-4" />

      {sourceId === 0 ? (
        <p className="text-stone-500">Select a source account to view transactions.</p>
      ) : lines.isPending ? (
        <p className="text-stone-500">Loading...</p>
      ) : (
        <>
          <BulkBar ticked={ticked} accounts={postable} categoryOf={categoryOf} onChoose={choose} onSave={saveTicked} />
          <LineTable
            headings={headings}
            ticks={ticks}
            rows={present}
            empty="No transactions found for this account."
            virtual={virtual}
            nav={nav}
            renderRow={(line, i) => (
              <tr key={keys[i]} {...rowProps(i)} className={`border-b border-stone-100 last:border-0 ${rowFocusClass}`}>
                <TickCell ticks={ticks} line={line} />
                <td className="px-3 py-2 whitespace-nowrap">{line.date}</td>
                <td className="cell-grow px-3 py-2">{line.memo}</td>
                <td className="px-3 py-2 text-right whitespace-nowrap">
                  <Money cents={line.amount} />
                </td>
                <td className="px-3 py-2 text-stone-600">{source?.name}</td>
                <td className="px-3 py-2">
                  <AccountPicker
                    accounts={postable}
                    value={categoryOf(line.line_id)}
                    onChange={(accountId) => choose([line.line_id], accountId)}
                    label="New category"
                  />
                </td>
                <RowButtons canSave={categoryOf(line.line_id) !== 0} onSave={() => save(line.line_id)}>
                  {uncategorized && uncategorized.id !== sourceId && (
                    <button
                      type="button"
                      onClick={() => moves.uncategorize(line.line_id, uncategorized.id, () => forget([line.line_id]))}
                      className={smallButton}
                    >
                      Uncategorize
                    </button>
                  )}
                </RowButtons>
              </tr>
            )}
          />
        </>
      )}
      {nav.helpOpen && <RowKeyHelp split={false} onClose={nav.closeHelp} />}
    </div>
  );
}
