// A new journal entry typed line by line; refused here before sending unless it balances.
import { useRef, useState, type FormEvent } from "react";
import { useNavigate } from "react-router";
import { useQuery } from "@tanstack/react-query";
import { Plus } from "lucide-react";
import { accountsQuery, isPostable } from "../api/accounts";
import { useCreateJournalEntry } from "../api/journal";
import { AccountSelect } from "../components/AccountSelect";
import { fieldClass, plainButton, stackedNarrow } from "../components/classes";
import { ErrorMessage } from "../components/ErrorMessage";
import { useNotify } from "../components/Notices";
import { Money } from "../components/Money";
import { MoneyInput } from "../components/MoneyInput";
import { PageHeading } from "../components/PageHeading";
import { todayText } from "../lib/dates";
import { emptyLine, linesToPost, savedEntryPath, totals, withCredit, withDebit, type DraftLine } from "../lib/journal";
import { entrySavedText } from "../lib/notices";
import { formatMoney } from "../lib/money";
import { DeleteButton } from "../components/DeleteButton";

const minLines = 2;

// A line of the form with the key React keeps it by while lines are removed.
type Row = DraftLine & { key: number };

export function NewJournalEntryPage() {
  const navigate = useNavigate();
  const accounts = useQuery(accountsQuery());
  const postable = accounts.data?.filter(isPostable) ?? [];
  const nextKey = useRef(minLines);
  const [date, setDate] = useState(todayText);
  const [memo, setMemo] = useState("");
  const [rows, setRows] = useState<Row[]>(() => [0, 1].map((key) => ({ ...emptyLine, key })));
  const [refusal, setRefusal] = useState("");
  const notify = useNotify();
  const create = useCreateJournalEntry((created) => {
    notify.success(entrySavedText(created.id), { link: { to: `/journal-entries/${created.id}`, label: "Open" } });
    navigate(savedEntryPath(created));
  });

  const { debits, credits } = totals(rows);
  const leaveTo = () => navigate("/journal-entries");

  function setRow(key: number, change: (row: Row) => Row) {
    setRows(rows.map((row) => (row.key === key ? change(row) : row)));
  }

  function submit(e: FormEvent) {
    e.preventDefault();
    const checked = linesToPost(rows);
    if ("refusal" in checked) {
      setRefusal(checked.refusal);
      return;
    }
    setRefusal("");
    create.mutate({ date, memo, lines: checked.lines });
  }

  return (
    <form onSubmit={submit} className="max-w-5xl">
      <PageHeading>New Journal Entry</PageHeading>
      <div className="mb-6 flex flex-wrap gap-4">
        <label className="flex flex-col gap-1 text-sm">
          Date
          <input type="date" required value={date} onChange={(e) => setDate(e.target.value)} className={fieldClass} />
        </label>
        <label className="flex flex-1 flex-col gap-1 text-sm">
          Memo
          <input value={memo} placeholder="Description of this entry" onChange={(e) => setMemo(e.target.value)} className={fieldClass} />
        </label>
      </div>

      <table className={`w-full rounded bg-white text-sm shadow-sm ${stackedNarrow}`}>
        <thead className="border-b border-stone-200 text-left text-stone-500">
          <tr>
            <th className="px-3 py-2 font-medium">Account</th>
            <th className="w-36 px-3 py-2 font-medium">Debit</th>
            <th className="w-36 px-3 py-2 font-medium">Credit</th>
            <th className="px-3 py-2 font-medium">Memo</th>
            <th className="w-10" />
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <tr key={row.key} className="border-b border-stone-100">
              <td className="cell-wide px-3 py-2">
                <AccountSelect
                  aria-label="Account"
                  accounts={postable}
                  value={row.accountId}
                  onChange={(accountId) => setRow(row.key, (r) => ({ ...r, accountId }))}
                  className={`${fieldClass} w-full`}
                />
              </td>
              <td className="cell-half px-3 py-2" data-label="Debit">
                <MoneyInput
                  aria-label="Debit"
                  cents={row.debit}
                  onChange={(cents) => setRow(row.key, (r) => withDebit(r, cents))}
                  className={`${fieldClass} w-full text-right`}
                />
              </td>
              <td className="cell-half px-3 py-2" data-label="Credit">
                <MoneyInput
                  aria-label="Credit"
                  cents={row.credit}
                  onChange={(cents) => setRow(row.key, (r) => withCredit(r, cents))}
                  className={`${fieldClass} w-full text-right`}
                />
              </td>
              <td className="cell-grow px-3 py-2">
                <input
                  aria-label="Line memo"
                  placeholder="Line memo"
                  value={row.memo}
                  onChange={(e) => setRow(row.key, (r) => ({ ...r, memo: e.target.value }))}
                  className={`${fieldClass} w-full`}
                />
              </td>
              <td className="px-2 py-2 text-center">
                {rows.length > minLines && (
                  <DeleteButton title="Remove line" onClick={() => setRows(rows.filter((r) => r.key !== row.key))} />
                )}
              </td>
            </tr>
          ))}
        </tbody>
        <tfoot>
          <tr className="font-medium">
            <td className="cell-wide px-3 py-2">
              <button
                type="button"
                onClick={() => setRows([...rows, { ...emptyLine, key: nextKey.current++ }])}
                className="flex items-center gap-1 text-orange-700 hover:underline"
              >
                <Plus className="size-4" aria-hidden />
                Add line
              </button>
            </td>
            <td className="px-3 py-2 text-right" aria-label="Total debits" data-label="Total debits">
              <Money cents={debits} />
            </td>
            <td className="px-3 py-2 text-right" aria-label="Total credits" data-label="Total credits">
              <Money cents={credits} />
            </td>
            <td colSpan={2} className="px-3 py-2 text-red-600">
              {debits !== credits && `Off by ${formatMoney(Math.abs(debits - credits))}`}
            </td>
          </tr>
        </tfoot>
      </table>

      <ErrorMessage message={refusal || create.error?.message} className="mt-4" />
      <div className="mt-6 flex gap-2">
        <button
          type="submit"
          disabled={create.isPending}
          className="rounded bg-orange-600 px-4 py-1.5 text-sm font-medium text-white hover:bg-orange-700 disabled:opacity-50"
        >
          {create.isPending ? "Saving..." : "Save Entry"}
        </button>
        <button type="button" onClick={leaveTo} className={plainButton}>
          Cancel
        </button>
      </div>
    </form>
  );
}
