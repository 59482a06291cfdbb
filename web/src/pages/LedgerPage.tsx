// The lines of one account with a running balance, filtered, sorted by date and paged; its CSV holds every
// line the filters match.
import { useState } from "react";
import { Link, useParams, useSearchParams } from "react-router";
import { keepPreviousData, useQuery } from "@tanstack/react-query";
import { ArrowDown, ArrowUp } from "lucide-react";
import { accountLabel, accountTypeNames, accountQuery, ledgerQuery, type LedgerQuery, type LedgerRow } from "../api/accounts";
import { csvUrls } from "../api/exports";
import type { ReconStatus } from "../api/journal";
import { fieldClass } from "../components/classes";
import { CsvLink } from "../components/CsvLink";
import { DateRange } from "../components/DateRange";
import { ErrorMessage } from "../components/ErrorMessage";
import { Money } from "../components/Money";
import { Pager } from "../components/Pager";
import type { DateRange as Range } from "../lib/dates";
import { parseMoneyEntry } from "../lib/money";

const perPage = 50;

const statusLetters: Record<ReconStatus, string> = { reconciled: "R", cleared: "C", uncleared: "" };

export function LedgerPage() {
  const id = Number(useParams().id);
  const [searchParams] = useSearchParams();
  const [range, setRange] = useState<Range>(() => ({ from: searchParams.get("from") ?? "", to: searchParams.get("to") ?? "" }));
  const [memo, setMemo] = useState("");
  const [amountText, setAmountText] = useState("");
  const [page, setPage] = useState(1);
  const [sort, setSort] = useState<LedgerQuery["sort"]>("asc");

  const amount = parseMoneyEntry(amountText);
  const filtered = range.from !== "" || range.to !== "" || memo !== "" || amount !== 0;
  const query: LedgerQuery = {
    from: range.from || undefined,
    to: range.to || undefined,
    memo: memo || undefined,
    amount: amount || undefined,
    page,
    per_page: perPage,
    sort,
  };

  const account = useQuery(accountQuery(id));
  // The previous page stays on screen while the next one loads.
  const ledger = useQuery({ ...ledgerQuery(id, query), placeholderData: keepPreviousData });

  // Every change of what is shown starts again at the first page.
  function refilter(change: () => void) {
    change();
    setPage(1);
  }

  const typeLabel = account.data && accountTypeNames[account.data.account_type].label;
  const pagination = ledger.data?.pagination;

  return (
    <div>
      <Link to="/accounts" className="text-sm text-orange-700 hover:underline">
        Accounts
      </Link>
      <div className="mb-6 flex items-start justify-between">
        <div className="flex items-baseline gap-3">
          <h1 className="text-2xl font-semibold">{account.data ? accountLabel(account.data) : "Ledger"}</h1>
          {typeLabel && <span className="text-sm text-stone-500">{typeLabel}</span>}
        </div>
        <CsvLink href={csvUrls.ledger(id, query)} />
      </div>

      <div className="mb-4 flex flex-wrap items-center gap-4">
        <DateRange value={range} onChange={(r) => refilter(() => setRange(r))} />
        <input
          type="search"
          placeholder="Search memo..."
          value={memo}
          onChange={(e) => refilter(() => setMemo(e.target.value))}
          className={`${fieldClass} w-56`}
        />
        <input
          type="text"
          inputMode="decimal"
          placeholder="Amount ($)"
          value={amountText}
          onChange={(e) => refilter(() => setAmountText(e.target.value))}
          className={`${fieldClass} w-32`}
        />
      </div>

      <div className="mb-4 inline-block rounded border border-stone-200 bg-white px-4 py-3">
        <div className="text-xs uppercase tracking-wide text-stone-500">{filtered ? "Filtered Balance" : "Current Balance"}</div>
        <div className="text-xl font-semibold">
          {filtered
            ? ledger.data && <Money cents={ledger.data.filtered_balance} />
            : account.data && <Money cents={account.data.balance} />}
        </div>
      </div>

      <ErrorMessage message={(ledger.error ?? account.error)?.message} />
      {pagination && <Pager pagination={pagination} onPage={setPage} />}
      {ledger.data && (
        <LedgerTable rows={ledger.data.data} sort={sort} onToggleSort={() => refilter(() => setSort(sort === "asc" ? "desc" : "asc"))} />
      )}
      {pagination && <Pager pagination={pagination} onPage={setPage} />}
    </div>
  );
}

function LedgerTable({ rows, sort, onToggleSort }: { rows: LedgerRow[]; sort: LedgerQuery["sort"]; onToggleSort: () => void }) {
  const SortIcon = sort === "asc" ? ArrowUp : ArrowDown;
  return (
    <table className="w-full rounded bg-white text-sm shadow-sm">
      <thead className="border-b border-stone-200 text-left text-stone-500">
        <tr>
          <th className="w-32 px-3 py-2 font-medium">
            <button type="button" onClick={onToggleSort} className="flex items-center gap-1 hover:text-stone-900">
              Date
              <SortIcon className="size-3.5" aria-hidden />
            </button>
          </th>
          <th className="px-3 py-2 font-medium">Memo</th>
          <th className="w-32 px-3 py-2 text-right font-medium">Debit</th>
          <th className="w-32 px-3 py-2 text-right font-medium">Credit</th>
          <th className="w-36 px-3 py-2 text-right font-medium">Balance</th>
          <th className="w-16 px-3 py-2 text-center font-medium">Status</th>
        </tr>
      </thead>
      <tbody>
        {rows.length === 0 ? (
          <tr>
            <td colSpan={6} className="px-3 py-6 text-center text-stone-500">
              No transactions
            </td>
          </tr>
        ) : (
          rows.map((row) => (
            <tr key={row.line_id} className="border-b border-stone-100 last:border-0">
              <td className="px-3 py-2 whitespace-nowrap">{row.date}</td>
              <td className="px-3 py-2">
                <Link to={`/journal-entries/${row.entry_id}`} className="hover:underline">
                  {row.entry_memo || row.line_memo || "—"}
                </Link>
              </td>
              <td className="px-3 py-2 text-right">{row.debit > 0 && <Money cents={row.debit} />}</td>
              <td className="px-3 py-2 text-right">{row.credit > 0 && <Money cents={row.credit} />}</td>
              <td className="px-3 py-2 text-right">
                <Money cents={row.balance} />
              </td>
              <td className="px-3 py-2 text-center font-semibold text-stone-600">{statusLetters[row.recon_status]}</td>
            </tr>
          ))
        )}
      </tbody>
    </table>
  );
}
