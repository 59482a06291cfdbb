// One journal entry: its date, memo, amounts and line accounts edited in place; reversed or deleted.
import { useState } from "react";
import { Link, useNavigate, useParams } from "react-router";
import { useQuery } from "@tanstack/react-query";
import { Check, Pencil, X } from "lucide-react";
import { accountsQuery, isPostable } from "../api/accounts";
import { isNotFound } from "../api/client";
import {
  journalEntryQuery,
  useDeleteJournalEntry,
  useMoveEntryLine,
  useReverseJournalEntry,
  useUpdateJournalEntry,
  type JournalEntry,
  type JournalLine,
} from "../api/journal";
import { AccountSelect } from "../components/AccountSelect";
import { fieldClass, plainButton, primaryButton } from "../components/classes";
import { ErrorMessage } from "../components/ErrorMessage";
import { useNotify } from "../components/Notices";
import { Money } from "../components/Money";
import { MoneyInput } from "../components/MoneyInput";
import { formatMoney } from "../lib/money";
import { canReverse, changedAmounts, confirmReverse, totals, withCredit, withDebit, type Amounts } from "../lib/journal";
import { entrySavedText, reversedText } from "../lib/notices";

const confirmDelete = "Permanently delete this journal entry? This cannot be undone.";
const iconButton = "text-stone-400 hover:text-stone-800";

export function JournalEntryPage() {
  const id = Number(useParams().id);
  const entry = useQuery(journalEntryQuery(id));

  if (entry.isPending) return <p className="text-stone-500">Loading...</p>;
  if (entry.error) {
    return <ErrorMessage message={isNotFound(entry.error) ? "Journal entry not found" : entry.error.message} />;
  }
  // Keyed by id, so moving to a linked entry starts without the last entry's edits.
  return <EntryView key={entry.data.id} entry={entry.data} />;
}

function EntryView({ entry }: { entry: JournalEntry }) {
  const navigate = useNavigate();
  const lines = entry.lines ?? [];
  // Amounts being edited by line id; null while the amounts are only shown.
  const [edited, setEdited] = useState<Map<number, Amounts> | null>(null);

  const notify = useNotify();
  const saved = (answer: JournalEntry) => notify.success(entrySavedText(answer.id));
  const changeDate = useUpdateJournalEntry(entry.id, saved);
  const changeMemo = useUpdateJournalEntry(entry.id, saved);
  const changeAmounts = useUpdateJournalEntry(entry.id, (answer) => {
    setEdited(null);
    saved(answer);
  });
  const reverse = useReverseJournalEntry();
  const remove = useDeleteJournalEntry(entry.id, () => {
    notify.success(`Entry #${entry.id} deleted`);
    navigate("/journal-entries");
  });
  const moveLine = useMoveEntryLine(entry.id, () => saved(entry));
  const failure = changeDate.error ?? changeMemo.error ?? changeAmounts.error ?? reverse.error ?? remove.error ?? moveLine.error;

  function saveAmounts(amounts: Map<number, Amounts>) {
    const changed = changedAmounts(lines, amounts);
    if (changed.length === 0) setEdited(null);
    else changeAmounts.mutate({ lines: changed });
  }

  return (
    <div>
      <Link to="/journal-entries" className="text-sm text-orange-700 hover:underline">
        Journal Entries
      </Link>
      <h1 className="mb-4 text-2xl font-semibold">Journal Entry #{entry.id}</h1>

      <dl className="mb-6 grid max-w-xl grid-cols-[8rem_1fr] gap-y-2 text-sm">
        <dt className="text-stone-500">Date</dt>
        <dd>
          <InlineField
            value={entry.date}
            type="date"
            name="date"
            saving={changeDate.isPending}
            onSave={(date) => changeDate.mutate({ date })}
          />
        </dd>
        <dt className="text-stone-500">Memo</dt>
        <dd>
          <InlineField
            value={entry.memo}
            type="text"
            name="memo"
            saving={changeMemo.isPending}
            onSave={(memo) => changeMemo.mutate({ memo })}
          />
        </dd>
        {entry.source !== "manual" && (
          <>
            <dt className="text-stone-500">Source</dt>
            <dd>{entry.source}</dd>
          </>
        )}
      </dl>
      <ReversalLinks entry={entry} />

      <div className="mb-4 flex gap-2">
        {edited === null && (
          <button
            type="button"
            onClick={() => setEdited(new Map(lines.map((l) => [l.id, { debit: l.debit, credit: l.credit }])))}
            className={plainButton}
          >
            Edit Amounts
          </button>
        )}
        {canReverse(entry) && (
          <button
            type="button"
            disabled={reverse.isPending}
            onClick={() => {
              if (!window.confirm(confirmReverse)) return;
              reverse.mutate(entry.id, {
                onSuccess: (reversal) =>
                  notify.success(reversedText(entry.id, reversal.id), { link: { to: `/journal-entries/${reversal.id}`, label: "Open" } }),
              });
            }}
            className={plainButton}
          >
            Reverse
          </button>
        )}
        <button
          type="button"
          disabled={remove.isPending}
          onClick={() => {
            if (window.confirm(confirmDelete)) remove.mutate();
          }}
          className={`${plainButton} text-red-700`}
        >
          Delete
        </button>
      </div>
      <ErrorMessage message={failure?.message} className="mb-4" />

      <table className="w-full rounded bg-white text-sm shadow-sm">
        <thead className="border-b border-stone-200 text-left text-stone-500">
          <tr>
            <th className="px-3 py-2 font-medium">Account</th>
            <th className="px-3 py-2 font-medium">Memo</th>
            <th className="w-36 px-3 py-2 text-right font-medium">Debit</th>
            <th className="w-36 px-3 py-2 text-right font-medium">Credit</th>
          </tr>
        </thead>
        <tbody>
          {lines.map((line) => {
            const amounts = edited?.get(line.id);
            const setAmounts = (next: Amounts) => setEdited(new Map(edited).set(line.id, next));
            return (
              <tr key={line.id} className="border-b border-stone-100 last:border-0">
                <td className="px-3 py-2">
                  <LineAccount
                    line={line}
                    moving={moveLine.isPending}
                    onMove={(accountId) => moveLine.mutate({ lineId: line.id, accountId })}
                  />
                </td>
                <td className="px-3 py-2 text-stone-600">{line.memo}</td>
                <td className="px-3 py-2 text-right">
                  {amounts ? (
                    <MoneyInput
                      aria-label="Debit"
                      cents={amounts.debit}
                      onChange={(c) => setAmounts(withDebit(amounts, c))}
                      className={`${fieldClass} w-28 text-right`}
                    />
                  ) : (
                    line.debit > 0 && <Money cents={line.debit} />
                  )}
                </td>
                <td className="px-3 py-2 text-right">
                  {amounts ? (
                    <MoneyInput
                      aria-label="Credit"
                      cents={amounts.credit}
                      onChange={(c) => setAmounts(withCredit(amounts, c))}
                      className={`${fieldClass} w-28 text-right`}
                    />
                  ) : (
                    line.credit > 0 && <Money cents={line.credit} />
                  )}
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>

      {edited !== null && (
        <AmountsFooter
          edited={edited}
          saving={changeAmounts.isPending}
          onSave={() => saveAmounts(edited)}
          onCancel={() => {
            changeAmounts.reset();
            setEdited(null);
          }}
        />
      )}
    </div>
  );
}

// The entry this one reverses, and the entry that reverses it, each linked.
function ReversalLinks({ entry }: { entry: JournalEntry }) {
  const link = (id: number) => (
    <Link to={`/journal-entries/${id}`} className="text-orange-700 hover:underline">
      #{id}
    </Link>
  );
  return (
    <>
      {entry.ref_entry_id !== null && <p className="mb-2 text-sm">Reverses {link(entry.ref_entry_id)}</p>}
      {entry.reversed_by !== null && <p className="mb-2 text-sm">Reversed by {link(entry.reversed_by)}</p>}
    </>
  );
}

function AmountsFooter({
  edited,
  saving,
  onSave,
  onCancel,
}: {
  edited: Map<number, Amounts>;
  saving: boolean;
  onSave: () => void;
  onCancel: () => void;
}) {
  const { debits, credits } = totals([...edited.values()]);
  const balanced = debits === credits;
  return (
    <div className="mt-4 flex items-center gap-4">
      <span role="status" className={balanced ? "text-green-700" : "text-red-600"}>
        {balanced ? "Balanced" : `Out of balance by ${formatMoney(Math.abs(debits - credits))}`}
      </span>
      <button type="button" disabled={!balanced || saving} onClick={onSave} className={primaryButton}>
        Save
      </button>
      <button type="button" onClick={onCancel} className={plainButton}>
        Cancel
      </button>
    </div>
  );
}

interface InlineFieldProps {
  value: string;
  type: "date" | "text";
  // What the field holds, as its labels say it: "date", "memo".
  name: string;
  saving: boolean;
  onSave: (value: string) => void;
}

// One of the entry's own fields; a click turns it into an input. A date is never saved empty; a memo may be.
function InlineField({ value, type, name, saving, onSave }: InlineFieldProps) {
  // The value being typed; null while it is only shown.
  const [draft, setDraft] = useState<string | null>(null);

  if (draft === null) {
    return (
      <button type="button" title={`Click to edit ${name}`} onClick={() => setDraft(value)} className="text-left hover:underline">
        {value || <span className="text-stone-400">No {name}</span>}
      </button>
    );
  }

  function save(chosen: string) {
    setDraft(null);
    if (chosen !== value && (type === "text" || chosen !== "")) onSave(chosen);
  }

  return (
    <span className="flex items-center gap-2">
      <input
        type={type}
        autoFocus
        aria-label={`Entry ${name}`}
        value={draft}
        readOnly={saving}
        onChange={(e) => setDraft(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter") save(draft);
          if (e.key === "Escape") setDraft(null);
        }}
        className={fieldClass}
      />
      <button type="button" title={`Save ${name}`} onClick={() => save(draft)} className={iconButton}>
        <Check className="size-4" aria-hidden />
      </button>
    </span>
  );
}

// The line's account, linked to its ledger; the pencil offers the postable accounts instead.
function LineAccount({ line, moving, onMove }: { line: JournalLine; moving: boolean; onMove: (accountId: number) => void }) {
  // The account being chosen; null while the account is only shown.
  const [choice, setChoice] = useState<number | null>(null);
  const accounts = useQuery({ ...accountsQuery(), enabled: choice !== null });

  if (choice === null) {
    return (
      <span className="flex items-center gap-2">
        <span className="font-mono text-stone-500">{line.account_code}</span>
        <Link to={`/accounts/${line.account_id}/ledger`} className="text-orange-700 hover:underline">
          {line.account_name}
        </Link>
        <button type="button" title="Change account" onClick={() => setChoice(line.account_id)} className={iconButton}>
          <Pencil className="size-3.5" aria-hidden />
        </button>
      </span>
    );
  }

  function confirm(accountId: number) {
    setChoice(null);
    if (accountId !== 0 && accountId !== line.account_id) onMove(accountId);
  }

  return (
    <span className="flex items-center gap-2">
      <AccountSelect
        aria-label="Account"
        accounts={accounts.data?.filter(isPostable) ?? []}
        value={choice}
        disabled={moving}
        onChange={setChoice}
        className={fieldClass}
      />
      <button type="button" title="Save account" onClick={() => confirm(choice)} className={iconButton}>
        <Check className="size-4" aria-hidden />
      </button>
      <button type="button" title="Cancel" onClick={() => setChoice(null)} className={iconButton}>
        <X className="size-4" aria-hidden />
      </button>
    </span>
  );
}
