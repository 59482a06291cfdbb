// The journal, newest entries first, twenty to a page, each with its lines. The address holds the date filter
// and the entry to point out, so a screen that saved an entry can open the list on it.
import { useEffect, useRef, useState } from "react";
import { Link, useSearchParams } from "react-router";
import { keepPreviousData, useQuery } from "@tanstack/react-query";
import { Plus } from "lucide-react";
import { journalEntriesQuery, useReverseJournalEntry, type JournalEntry } from "../api/journal";
import { DateRange } from "../components/DateRange";
import { ErrorMessage } from "../components/ErrorMessage";
import { useNotify } from "../components/Notices";
import { Money } from "../components/Money";
import { PageHeading } from "../components/PageHeading";
import { Pager } from "../components/Pager";
import type { DateRange as Range } from "../lib/dates";
import { canReverse, confirmReverse, entryListSearch, totals } from "../lib/journal";
import { reversedText } from "../lib/notices";

const perPage = 20;

export function JournalEntriesPage() {
  const [search, setSearch] = useSearchParams();
  const range: Range = { from: search.get("from") ?? "", to: search.get("to") ?? "" };
  const highlighted = Number(search.get("entry") ?? 0);
  const [page, setPage] = useState(1);
  const filter = { from: range.from || undefined, to: range.to || undefined, page, per_page: perPage };
  const entries = useQuery({ ...journalEntriesQuery(filter), placeholderData: keepPreviousData });
  const reverse = useReverseJournalEntry();
  const notify = useNotify();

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
            setSearch(entryListSearch(r), { replace: true });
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
              highlighted={entry.id === highlighted}
              reversing={reverse.isPending}
              onReverse={() => {
                if (!window.confirm(confirmReverse)) return;
                reverse.mutate(entry.id, {
                  onSuccess: (reversal) =>
                    notify.success(reversedText(entry.id, reversal.id), {
                      link: { to: `/journal-entries/${reversal.id}`, label: "Open" },
                    }),
                });
              }}
            />
          ))
        ))}
      {entries.data && <Pager pagination={entries.data.pagination} onPage={setPage} />}
    </div>
  );
}

interface EntryCardProps {
  entry: JournalEntry;
  // The entry just saved: marked, and scrolled into view.
  highlighted: boolean;
  reversing: boolean;
  onReverse: () => void;
}

function EntryCard({ entry, highlighted, reversing, onReverse }: EntryCardProps) {
  const lines = entry.lines ?? [];
  const card = useRef<HTMLElement>(null);
  useEffect(() => {
    if (highlighted) card.current?.scrollIntoView({ block: "nearest" });
  }, [highlighted]);
  return (
    <article
      ref={card}
      aria-label={`Entry #${entry.id}`}
      aria-current={highlighted ? "true" : undefined}
      className={`mb-3 rounded border bg-white ${highlighted ? "border-orange-400 ring-2 ring-orange-300" : "border-stone-200"}`}
    >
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
        <thead className="text-xs text-stone-500">
          <tr>
            <th className="w-20 px-4 pt-1 text-left font-medium">Code</th>
            <th className="px-2 pt-1 text-left font-medium">Account</th>
            <th className="w-32 px-2 pt-1 text-right font-medium">Debit</th>
            <th className="w-32 px-4 pt-1 text-right font-medium">Credit</th>
          </tr>
        </thead>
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
