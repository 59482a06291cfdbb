// The journal, newest entries first, twenty to a page, each with its lines.
import { useState } from "react";
import { Link } from "react-router";
import { keepPreviousData, useQuery } from "@tanstack/react-query";
import { Plus } from "lucide-react";
import { journalEntriesQuery, useReverseJournalEntry, type JournalEntry } from "../api/journal";
import { DateRange } from "../components/DateRange";
import { ErrorMessage } from "../components/ErrorMessage";
import { Money } from "../components/Money";
import { PageHeading } from "../components/PageHeading";
import { Pager } from "../components/Pager";
import type { DateRange as Range } from "../lib/dates";
import { canReverse, confirmReverse, totals } from "../lib/journal";

const perPage = 20;

export function JournalEntriesPage() {
  const [range, setRange] = useState<Range>({ from: "", to: "" });
  const [page, setPage] = useState(1);
  const filter = { from: range.from || undefined, to: range.to || undefined, page, per_page: perPage };
  const entries = useQuery({ ...journalEntriesQuery(filter), placeholderData: keepPreviousData });
  const reverse = useReverseJournalEntry();

  return (
    <div>
      <div className="flex items-start justify-between">
        <PageHeading>Journal Entries</PageHeading>
        <Link
          to="/journal-entries/new"
          className="flex items-center gap-1 rounded bg-orange-600 px-3 py-1.5 text-sm font-medium text-white hover:bg-orange-700"
        >
          <Plus className="size-4" aria-hidden />
          New Entry
        </Link>
      </div>
      <div className="mb-4">
        <DateRange
          value={range}
          onChange={(r) => {
            setRange(r);
            setPage(1);
          }}
        />
      </div>
      <ErrorMessage message={(entries.error ?? reverse.error)?.message} className="mb-4" />
      {entries.data &&
        (entries.data.data.length === 0 ? (
          <p className="text-stone-500">No journal entries found</p>
        ) : (
          entries.data.data.map((entry) => (
            <EntryCard
              key={entry.id}
              entry={entry}
              reversing={reverse.isPending}
              onReverse={() => {
                if (window.confirm(confirmReverse)) reverse.mutate(entry.id);
              }}
            />
          ))
        ))}
      {entries.data && <Pager pagination={entries.data.pagination} onPage={setPage} />}
    </div>
  );
}

function EntryCard({ entry, reversing, onReverse }: { entry: JournalEntry; reversing: boolean; onReverse: () => void }) {
  const lines = entry.lines ?? [];
  return (
    <article className="mb-3 rounded border border-stone-200 bg-white" aria-label={`Entry #${entry.id}`}>
      <header className="flex items-center gap-4 border-b border-stone-100 px-4 py-2 text-sm">
        <Link to={`/journal-entries/${entry.id}`} className="font-mono text-orange-700 hover:underline">
          #{entry.id}
        </Link>
        <span className="text-stone-600">{entry.date}</span>
        <span className="flex-1 font-medium">{entry.memo}</span>
        {entry.source !== "manual" && <span className="rounded bg-stone-100 px-2 text-xs text-stone-600">{entry.source}</span>}
        <Money cents={totals(lines).debits} />
        {canReverse(entry) && (
          <button
            type="button"
            disabled={reversing}
            onClick={onReverse}
            className="rounded border border-stone-300 px-2 py-0.5 text-xs hover:bg-stone-100 disabled:opacity-50"
          >
            Reverse
          </button>
        )}
      </header>
      <table className="w-full text-sm">
        <tbody>
          {lines.map((line) => (
            <tr key={line.id}>
              <td className="w-20 px-4 py-1 font-mono text-stone-500">{line.account_code}</td>
              <td className="px-2 py-1">
                <Link to={`/accounts/${line.account_id}/ledger`} className="hover:underline">
                  {line.account_name}
                </Link>
              </td>
              <td className="w-32 px-2 py-1 text-right">{line.debit > 0 && <Money cents={line.debit} />}</td>
              <td className="w-32 px-4 py-1 text-right">{line.credit > 0 && <Money cents={line.credit} />}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </article>
  );
}
