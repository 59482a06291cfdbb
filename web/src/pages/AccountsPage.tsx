// The chart of accounts with balances and its CSV: adding, filtering by type, renaming, retyping and retiring in place.
import { useId, useState, type FormEvent } from "react";
import { Link } from "react-router";
import { useQuery } from "@tanstack/react-query";
import { Pencil, Plus } from "lucide-react";
import {
  accountTypeNames,
  accountTypeOrder,
  accountsQuery,
  uncategorizedCode,
  useChangeAccount,
  useCreateAccount,
  useRenameAccount,
  type Account,
  type AccountType,
} from "../api/accounts";
import { csvUrls } from "../api/exports";
import { fieldClass, plainButton, primaryButton } from "../components/classes";
import { CsvLink } from "../components/CsvLink";
import { ErrorMessage } from "../components/ErrorMessage";
import { useNotify } from "../components/Notices";
import { Money } from "../components/Money";
import { PageHeading } from "../components/PageHeading";
import { accountSavedText } from "../lib/notices";

export function AccountsPage() {
  const [type, setType] = useState<AccountType | undefined>(undefined);
  const [adding, setAdding] = useState(false);
  const accounts = useQuery(accountsQuery({ type }));

  return (
    <div>
      <div className="flex items-start justify-between">
        <PageHeading>Chart of Accounts</PageHeading>
        <div className="flex items-center gap-3">
          <CsvLink href={csvUrls.chartOfAccounts()} />
          {!adding && (
            <button type="button" onClick={() => setAdding(true)} className={`${primaryButton} flex items-center gap-1`}>
              <Plus className="size-4" aria-hidden />
              Add Account
            </button>
          )}
        </div>
      </div>
      {adding && <AddAccountForm onClose={() => setAdding(false)} />}
      <div className="mb-6 flex flex-wrap gap-2" role="group" aria-label="Account type">
        <FilterButton label="All" chosen={type === undefined} onClick={() => setType(undefined)} />
        {accountTypeOrder.map((t) => (
          <FilterButton key={t} label={accountTypeNames[t].label} chosen={type === t} onClick={() => setType(t)} />
        ))}
      </div>
      <ErrorMessage message={accounts.error?.message} />
      {accounts.data &&
        accountTypeOrder.map((t) => {
          const ofType = accounts.data.filter((a) => a.account_type === t);
          return ofType.length > 0 && <AccountGroup key={t} label={accountTypeNames[t].label} accounts={ofType} />;
        })}
    </div>
  );
}

function FilterButton({ label, chosen, onClick }: { label: string; chosen: boolean; onClick: () => void }) {
  return (
    <button
      type="button"
      aria-pressed={chosen}
      onClick={onClick}
      className={`rounded-full px-3 py-1 text-sm ${chosen ? "bg-orange-600 text-white" : "bg-stone-200 hover:bg-stone-300"}`}
    >
      {label}
    </button>
  );
}

function AddAccountForm({ onClose }: { onClose: () => void }) {
  const [code, setCode] = useState("");
  const [name, setName] = useState("");
  const [accountType, setAccountType] = useState<AccountType>("expense");
  const [placeholder, setPlaceholder] = useState(false);
  const typeId = useId();
  const create = useCreateAccount();
  const notify = useNotify();

  function submit(e: FormEvent) {
    e.preventDefault();
    create.mutate(
      { code, name, account_type: accountType, placeholder },
      {
        onSuccess: (account) => {
          notify.success(accountSavedText(account));
          onClose();
        },
      },
    );
  }

  return (
    <form onSubmit={submit} className="mb-6 rounded border border-stone-200 bg-white p-4">
      <div className="flex flex-wrap items-end gap-4">
        <label className="flex flex-col gap-1 text-sm">
          Code
          <input required value={code} onChange={(e) => setCode(e.target.value)} className={`${fieldClass} w-24`} />
        </label>
        <label className="flex flex-col gap-1 text-sm">
          Name
          <input required value={name} onChange={(e) => setName(e.target.value)} className={`${fieldClass} w-64`} />
        </label>
        {/* Beside the choice, not around it: a label around a list would be named by its options too. */}
        <div className="flex flex-col gap-1 text-sm">
          <label htmlFor={typeId}>Type</label>
          <select id={typeId} value={accountType} onChange={(e) => setAccountType(e.target.value as AccountType)} className={fieldClass}>
            {accountTypeOrder.map((t) => (
              <option key={t} value={t}>
                {accountTypeNames[t].label}
              </option>
            ))}
          </select>
        </div>
        <label className="flex items-center gap-2 pb-1 text-sm">
          <input type="checkbox" checked={placeholder} onChange={(e) => setPlaceholder(e.target.checked)} />
          Placeholder
        </label>
        <button type="submit" disabled={create.isPending} className={primaryButton}>
          Save
        </button>
        <button type="button" onClick={onClose} className={plainButton}>
          Cancel
        </button>
      </div>
      <ErrorMessage message={create.error?.message} className="mt-2" />
    </form>
  );
}

function AccountGroup({ label, accounts }: { label: string; accounts: Account[] }) {
  return (
    <section className="mb-8">
      <h2 className="mb-2 text-lg font-semibold">{label}</h2>
      <table className="w-full rounded bg-white text-sm shadow-sm">
        <thead className="border-b border-stone-200 text-left text-stone-500">
          <tr>
            <th className="w-24 px-3 py-2 font-medium">Code</th>
            <th className="px-3 py-2 font-medium">Name</th>
            <th className="w-40 px-3 py-2 text-right font-medium">Balance</th>
            <th className="w-72 px-3 py-2 font-medium">
              <span className="sr-only">Changes</span>
            </th>
          </tr>
        </thead>
        <tbody>
          {accounts.map((account) => (
            <tr key={account.id} className="border-b border-stone-100 last:border-0">
              <td className="px-3 py-2 font-mono text-stone-600">{account.code}</td>
              <td className="px-3 py-2">
                <AccountName account={account} />
              </td>
              <td className="px-3 py-2 text-right">{!account.placeholder && <Money cents={account.balance} />}</td>
              <td className="px-3 py-2">
                {/* Imports park what they cannot place on the uncategorized account: it keeps its type and stays open. */}
                {account.code !== uncategorizedCode && <AccountChanges account={account} />}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}

// The name, linked to the ledger unless the account only heads others; the pencil renames it.
function AccountName({ account }: { account: Account }) {
  // The name being typed; null while the name is only shown.
  const [draft, setDraft] = useState<string | null>(null);
  const rename = useRenameAccount(account.id);
  const notify = useNotify();

  if (draft !== null) {
    return (
      <span>
        <input
          autoFocus
          aria-label="Account name"
          value={draft}
          readOnly={rename.isPending}
          onChange={(e) => setDraft(e.target.value)}
          onKeyDown={(e) => {
            const name = draft.trim();
            if (e.key === "Enter" && name !== "") {
              rename.mutate(name, {
                onSuccess: (account) => {
                  setDraft(null);
                  notify.success(accountSavedText(account));
                },
              });
            }
            if (e.key === "Escape") setDraft(null);
          }}
          className={`${fieldClass} w-72`}
        />
        {rename.error && <span className="ml-2 text-red-600">{rename.error.message}</span>}
      </span>
    );
  }

  return (
    <span className="flex items-center gap-2">
      {account.placeholder ? (
        <span className="font-medium">{account.name}</span>
      ) : (
        <Link to={`/accounts/${account.id}/ledger`} className="text-orange-700 hover:underline">
          {account.name}
        </Link>
      )}
      {!account.active && <span className="text-stone-400">(inactive)</span>}
      <button
        type="button"
        title="Rename account"
        onClick={() => {
          rename.reset();
          setDraft(account.name);
        }}
        className="text-stone-300 hover:text-stone-700"
      >
        <Pencil className="size-3.5" aria-hidden />
      </button>
    </span>
  );
}

// The type, changeable while the account has no lines (the server says when it has), and retiring or
// bringing back the account.
function AccountChanges({ account }: { account: Account }) {
  const notify = useNotify();
  const change = useChangeAccount(account.id, (saved) => notify.success(accountSavedText(saved)));
  return (
    <div className="flex flex-wrap items-center justify-end gap-2">
      <select
        aria-label={`Type of ${account.name}`}
        value={account.account_type}
        disabled={change.isPending}
        onChange={(e) => change.mutate({ account_type: e.target.value as AccountType })}
        className={`${fieldClass} py-0.5 text-xs`}
      >
        {accountTypeOrder.map((t) => (
          <option key={t} value={t}>
            {accountTypeNames[t].label}
          </option>
        ))}
      </select>
      <button
        type="button"
        disabled={change.isPending}
        onClick={() => change.mutate({ active: !account.active })}
        className="text-xs text-stone-500 hover:text-stone-900 hover:underline"
      >
        {account.active ? "Deactivate" : "Activate"}
      </button>
      {change.error && <span className="basis-full text-right text-xs text-red-600">{change.error.message}</span>}
    </div>
  );
}
