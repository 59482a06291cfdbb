// Reconciling a bank or card account against a statement: tick the lines on it until nothing is left over.
import { useId, useState, type FormEvent, type ReactNode } from "react";
import { useQuery } from "@tanstack/react-query";
import { accountsQuery, type Account } from "../api/accounts";
import {
  reconciliationQuery,
  reconciliationsQuery,
  useSaveReconciliation,
  useStartReconciliation,
  type ReconcileLine,
  type Reconciliation,
} from "../api/reconciliations";
import { AccountSelect } from "../components/AccountSelect";
import { fieldClass, plainButton, primaryButton, stackedNarrow } from "../components/classes";
import { ErrorMessage } from "../components/ErrorMessage";
import { useNotify } from "../components/Notices";
import { Money } from "../components/Money";
import { MoneyInput } from "../components/MoneyInput";
import { PageHeading } from "../components/PageHeading";
import { todayText } from "../lib/dates";
import { byDate, clearedBalance, clearedLineIds, lineMemo } from "../lib/reconcile";

// Statements come for money held or owed: bank and card accounts that take postings.
function reconcilable(account: Account): boolean {
  return (account.account_type === "asset" || account.account_type === "liability") && !account.placeholder && account.active;
}

export function ReconcilePage() {
  const [current, setCurrent] = useState<Reconciliation | null>(null);
  const [completed, setCompleted] = useState(false);
  const notify = useNotify();

  return (
    <div>
      <PageHeading>Reconcile</PageHeading>
      {current === null ? (
        <>
          {completed && <p className="mb-4 rounded bg-green-50 px-4 py-3 text-green-800">Reconciliation complete!</p>}
          <StartForm
            onStarted={(started) => {
              setCompleted(false);
              setCurrent(started);
            }}
          />
        </>
      ) : (
        <WorkView
          key={current.id}
          reconciliation={current}
          onClose={(finished) => {
            setCompleted(finished);
            if (finished) notify.success(`Reconciliation of the statement of ${current.statement_date} finished`);
            setCurrent(null);
          }}
        />
      )}
    </div>
  );
}

function StartForm({ onStarted }: { onStarted: (started: Reconciliation) => void }) {
  const accounts = useQuery(accountsQuery());
  const accountFieldId = useId();
  const [accountId, setAccountId] = useState(0);
  const [statementDate, setStatementDate] = useState(todayText);
  const [statementBal, setStatementBal] = useState(0);
  const start = useStartReconciliation();

  function submit(e: FormEvent) {
    e.preventDefault();
    start.mutate({ account_id: accountId, statement_date: statementDate, statement_bal: statementBal }, { onSuccess: onStarted });
  }

  return (
    <>
      <form onSubmit={submit} className="max-w-md space-y-4 rounded border border-stone-200 bg-white p-6">
        {/* Beside the choice, not around it: a label around a list would be named by its options too. */}
        <div className="flex flex-col gap-1 text-sm">
          <label htmlFor={accountFieldId}>Account</label>
          <AccountSelect
            id={accountFieldId}
            accounts={accounts.data?.filter(reconcilable) ?? []}
            value={accountId}
            onChange={setAccountId}
            className={fieldClass}
          />
        </div>
        <label className="flex flex-col gap-1 text-sm">
          Statement Date
          <input type="date" required value={statementDate} onChange={(e) => setStatementDate(e.target.value)} className={fieldClass} />
        </label>
        <label className="flex flex-col gap-1 text-sm">
          Statement Ending Balance (in dollars)
          <MoneyInput cents={statementBal} onChange={setStatementBal} className={fieldClass} />
        </label>
        <ErrorMessage message={(accounts.error ?? start.error)?.message} />
        <button type="submit" disabled={accountId === 0 || start.isPending} className={primaryButton}>
          Start Reconciliation
        </button>
      </form>
      <History accountId={accountId} onResume={onStarted} />
    </>
  );
}

// The account's earlier statements: finished ones to look back on, open ones to carry on with.
function History({ accountId, onResume }: { accountId: number; onResume: (open: Reconciliation) => void }) {
  const history = useQuery({ ...reconciliationsQuery(accountId), enabled: accountId !== 0 });
  if (accountId === 0) return null;
  const items = history.data ?? [];
  return (
    <section className="mt-8 max-w-2xl" aria-label="Earlier reconciliations">
      <h2 className="mb-2 text-lg font-semibold">Earlier Reconciliations</h2>
      <ErrorMessage message={history.error?.message} />
      {history.isSuccess && items.length === 0 ? (
        <p className="text-sm text-stone-500">No reconciliations for this account yet</p>
      ) : (
        <table className={`w-full rounded bg-white text-sm shadow-sm ${stackedNarrow}`}>
          <thead className="border-b border-stone-200 text-left text-stone-500">
            <tr>
              <th className="px-3 py-2 font-medium">Statement</th>
              <th className="px-3 py-2 text-right font-medium">Ending Balance</th>
              <th className="px-3 py-2 font-medium">Status</th>
              <th className="px-3 py-2" />
            </tr>
          </thead>
          <tbody>
            {items.map((item) => (
              <tr key={item.id} className="border-b border-stone-100 last:border-0">
                <td className="px-3 py-2">{item.statement_date}</td>
                <td className="px-3 py-2 text-right whitespace-nowrap">
                  <Money cents={item.statement_bal} />
                </td>
                <td className="px-3 py-2">{item.reconciled_at === null ? "Open" : `Reconciled ${item.reconciled_at.slice(0, 10)}`}</td>
                <td className="px-3 py-2 text-right">
                  {item.reconciled_at === null && (
                    <button type="button" onClick={() => onResume(item)} className="text-orange-700 hover:underline">
                      Resume
                    </button>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </section>
  );
}

function WorkView({ reconciliation, onClose }: { reconciliation: Reconciliation; onClose: (finished: boolean) => void }) {
  const detail = useQuery(reconciliationQuery(reconciliation.id));
  // The user's ticks; null until the first change, while the lines the server has cleared are ticked.
  const [ticked, setTicked] = useState<Set<number> | null>(null);
  const save = useSaveReconciliation(reconciliation.id, (answer) => {
    if (answer.reconciled_at !== null) onClose(true);
  });

  const lines = byDate(detail.data?.lines ?? []);
  const laterLines = byDate(detail.data?.later_lines ?? []);
  const ticks = ticked ?? clearedLineIds(lines);
  const statementBal = detail.data?.statement_bal ?? reconciliation.statement_bal;
  const cleared = detail.data ? clearedBalance(detail.data, ticks) : null;
  const difference = cleared === null ? null : statementBal - cleared;
  // A PUT clears exactly the lines it lists: the ticks of later lines, made for the next statement, are sent back.
  const clearedIds = () => [...ticks, ...clearedLineIds(laterLines)];

  function toggle(lineId: number) {
    const next = new Set(ticks);
    if (!next.delete(lineId)) next.add(lineId);
    setTicked(next);
  }

  return (
    <div>
      {/* In view while the lines scroll under it. */}
      <div className="sticky top-0 z-10 -mt-2 mb-4 bg-stone-50 pt-2 pb-2" aria-label="Reconciliation figures" role="region">
        <div className="grid max-w-2xl grid-cols-3 gap-2 @md:gap-4">
          <Figure label="Statement Balance" cents={statementBal} />
          <Figure label="Cleared Balance" cents={cleared} />
          <Figure label="Difference" cents={difference} />
        </div>
        <p className="mt-2 text-sm text-stone-500">Statement date {reconciliation.statement_date}</p>
      </div>
      <ErrorMessage message={(detail.error ?? save.error)?.message} className="mb-4" />

      {detail.data && (
        <LineTable
          lines={lines}
          emptyText="No uncleared transactions"
          cell={(line) => {
            const reconciled = line.recon_status === "reconciled";
            return (
              <input
                type="checkbox"
                aria-label={`Cleared: ${lineMemo(line)}`}
                checked={reconciled || ticks.has(line.id)}
                disabled={reconciled}
                onChange={() => toggle(line.id)}
              />
            );
          }}
        />
      )}
      {laterLines.length > 0 && (
        <section aria-label="After the statement date" className="mb-6">
          <h2 className="mb-2 text-sm font-semibold text-stone-700">After the statement date</h2>
          <LineTable
            lines={laterLines}
            emptyText=""
            cell={(line) => (line.recon_status === "cleared" ? <span className="text-xs text-stone-500">cleared</span> : null)}
          />
        </section>
      )}

      <div className="flex flex-wrap gap-2">
        <button
          type="button"
          disabled={!detail.data || save.isPending}
          onClick={() => save.mutate({ cleared_line_ids: clearedIds(), finalize: false })}
          className={plainButton}
        >
          Save Progress
        </button>
        <button
          type="button"
          disabled={difference !== 0 || save.isPending}
          onClick={() => save.mutate({ cleared_line_ids: clearedIds(), finalize: true })}
          className={primaryButton}
        >
          Finish
        </button>
        <button type="button" onClick={() => onClose(false)} className={plainButton}>
          Cancel
        </button>
      </div>
    </div>
  );
}

// Lines by date: money in and money out apart, each named by its own memo or its entry's.
function LineTable({
  lines,
  emptyText,
  cell,
}: {
  lines: readonly ReconcileLine[];
  emptyText: string;
  cell: (line: ReconcileLine) => ReactNode;
}) {
  return (
    <table className={`mb-6 w-full rounded bg-white text-sm shadow-sm ${stackedNarrow}`}>
      <thead className="border-b border-stone-200 text-left text-stone-500">
        <tr>
          <th className="w-16 px-3 py-2 font-medium">Cleared</th>
          <th className="w-28 px-3 py-2 font-medium">Date</th>
          <th className="px-3 py-2 font-medium">Memo</th>
          <th className="w-32 px-3 py-2 text-right font-medium">Deposit</th>
          <th className="w-32 px-3 py-2 text-right font-medium">Withdrawal</th>
        </tr>
      </thead>
      <tbody>
        {lines.length === 0 ? (
          <tr>
            <td colSpan={5} className="px-3 py-6 text-center text-stone-500">
              {emptyText}
            </td>
          </tr>
        ) : (
          lines.map((line) => (
            <tr key={line.id} className="border-b border-stone-100 last:border-0">
              <td className="px-3 py-2">{cell(line)}</td>
              <td className="px-3 py-2 whitespace-nowrap tabular-nums">{line.date}</td>
              <td className="cell-grow px-3 py-2">{lineMemo(line)}</td>
              <td className="px-3 py-2 text-right whitespace-nowrap" data-label="Deposit">
                {line.debit > 0 && <Money cents={line.debit} />}
              </td>
              <td className="px-3 py-2 text-right whitespace-nowrap" data-label="Withdrawal">
                {line.credit > 0 && <Money cents={line.credit} />}
              </td>
            </tr>
          ))
        )}
      </tbody>
    </table>
  );
}

function Figure({ label, cents }: { label: string; cents: number | null }) {
  return (
    <div className="rounded border border-stone-200 bg-white px-2 py-2 @md:px-4 @md:py-3" role="group" aria-label={label}>
      <div className="text-xs uppercase tracking-wide text-stone-500">{label}</div>
      <div className="text-base font-semibold whitespace-nowrap @md:text-xl">{cents !== null && <Money cents={cents} />}</div>
    </div>
  );
}
