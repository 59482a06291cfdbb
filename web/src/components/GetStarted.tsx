// The first-run panel of a book without entries: the business's name, its bank and card accounts with their
// opening balances, and the way to a first import. Dismissed, it stays away (a per-book setting). Only new
// books show it, so its code loads apart from the start screen's (see useShowGettingStarted).
import { useState, type ReactNode } from "react";
import { Link } from "react-router";
import { useQuery } from "@tanstack/react-query";
import { Plus, Upload } from "lucide-react";
import { accountsQuery, useCreateAccount, type Account } from "../api/accounts";
import { companyQuery, useRenameCompany } from "../api/company";
import { usePostOpeningBalances } from "../api/opening";
import { gettingStartedDismissedKey, usePutSetting } from "../api/settings";
import { todayText } from "../lib/dates";
import { importAccounts } from "../lib/imports";
import { accountSavedText, countText } from "../lib/notices";
import { rawBalance, startingCode, startingKinds, type StartingKind } from "../lib/opening";
import { AccountSelect } from "./AccountSelect";
import { fieldClass, plainButton, primaryButton, smallButton } from "./classes";
import { DismissButton } from "./DismissButton";
import { MoneyInput } from "./MoneyInput";
import { useNotify } from "./Notices";
import { DeleteButton } from "./DeleteButton";

// One account's opening balance as typed: what a bank account holds, what a card owes.
interface OpeningRow {
  key: number;
  accountId: number;
  cents: number;
  date: string;
}

// `onPosted` runs once opening balances are posted: the book has entries then, yet the panel's last step remains.
export function GetStarted({ onPosted }: { onPosted: () => void }) {
  const dismiss = usePutSetting();
  const notify = useNotify();

  return (
    <section aria-labelledby="get-started" className="rounded-lg border border-orange-200 bg-orange-50/40 p-5">
      <div className="mb-4 flex items-start justify-between">
        <h2 id="get-started" className="text-base font-semibold">
          Get started
        </h2>
        <DismissButton
          title="Dismiss"
          onClick={() =>
            dismiss.mutate({ key: gettingStartedDismissedKey, value: "1" }, { onError: (error) => notify.error(error.message) })
          }
        />
      </div>
      <ol className="space-y-5 text-sm">
        <Step number={1} title="Name your business">
          <BusinessNameStep />
        </Step>
        <Step number={2} title="Your bank and card accounts, with their opening balances">
          <OpeningBalancesStep onPosted={onPosted} />
        </Step>
        <Step number={3} title="Import a first statement">
          <Link to="/import" className={`${primaryButton} inline-flex items-center gap-2`}>
            <Upload className="size-4" aria-hidden />
            Import a statement
          </Link>
        </Step>
      </ol>
    </section>
  );
}

function Step({ number, title, children }: { number: number; title: string; children: ReactNode }) {
  return (
    <li>
      <h3 className="mb-2 font-medium">
        {number}. {title}
      </h3>
      {children}
    </li>
  );
}

function BusinessNameStep() {
  const company = useQuery(companyQuery());
  const [draft, setDraft] = useState<string | null>(null);
  const rename = useRenameCompany();
  const notify = useNotify();
  const name = draft ?? company.data?.business_name ?? "";

  return (
    <form
      className="flex gap-2"
      onSubmit={(e) => {
        e.preventDefault();
        rename.mutate(name.trim(), {
          onSuccess: (info) => notify.success(`Business name saved as ${info.business_name}`),
          onError: (error) => notify.error(error.message),
        });
      }}
    >
      <input
        aria-label="Name of your business"
        placeholder="Name of your business"
        value={name}
        onChange={(e) => setDraft(e.target.value)}
        className={`${fieldClass} w-72`}
      />
      <button type="submit" disabled={rename.isPending || name.trim() === ""} className={plainButton}>
        Save name
      </button>
    </form>
  );
}

function OpeningBalancesStep({ onPosted }: { onPosted: () => void }) {
  const accounts = useQuery(accountsQuery());
  const choosable = importAccounts(accounts.data ?? []);
  const [rows, setRows] = useState<OpeningRow[]>(() => [{ key: 0, accountId: 0, cents: 0, date: todayText() }]);
  const [nextKey, setNextKey] = useState(1);
  const notify = useNotify();
  const post = usePostOpeningBalances((posted) => {
    onPosted();
    notify.success(`Opening balances saved: ${countText(posted.length, "entry", "entries")}`);
  });

  const setRow = (key: number, change: Partial<OpeningRow>) =>
    setRows(rows.map((row) => (row.key === key ? { ...row, ...change } : row)));
  const addRow = (accountId = 0) => {
    setRows([...rows, { key: nextKey, accountId, cents: 0, date: rows.at(-1)?.date ?? todayText() }]);
    setNextKey(nextKey + 1);
  };
  // A new account fills the first row still without one, else a row of its own.
  const placeAccount = (account: Account) => {
    const empty = rows.find((row) => row.accountId === 0);
    if (empty) setRow(empty.key, { accountId: account.id });
    else addRow(account.id);
  };
  const typeOf = (accountId: number) => choosable.find((account) => account.id === accountId)?.account_type ?? "asset";
  const toPost = rows
    .filter((row) => row.accountId !== 0 && row.cents !== 0)
    .map((row) => ({ accountId: row.accountId, raw: rawBalance(row.cents, typeOf(row.accountId)), date: row.date }));

  return (
    <div className="space-y-3">
      <table className="text-sm">
        <thead className="text-left text-stone-500">
          <tr>
            <th className="pr-2 font-medium">Account</th>
            <th className="pr-2 font-medium">Balance (owed, for a card)</th>
            <th className="pr-2 font-medium">On</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <tr key={row.key}>
              <td className="py-1 pr-2">
                <AccountSelect
                  aria-label="Account"
                  accounts={choosable}
                  value={row.accountId}
                  onChange={(accountId) => setRow(row.key, { accountId })}
                  className={fieldClass}
                />
              </td>
              <td className="py-1 pr-2">
                <MoneyInput
                  aria-label="Opening balance"
                  cents={row.cents}
                  onChange={(cents) => setRow(row.key, { cents })}
                  className={`${fieldClass} w-32 text-right`}
                />
              </td>
              <td className="py-1 pr-2">
                <input
                  type="date"
                  aria-label="Balance date"
                  value={row.date}
                  onChange={(e) => setRow(row.key, { date: e.target.value })}
                  className={fieldClass}
                />
              </td>
              <td className="py-1">
                {rows.length > 1 && <DeleteButton title="Remove row" onClick={() => setRows(rows.filter((r) => r.key !== row.key))} />}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      <div className="flex flex-wrap items-center gap-3">
        <button type="button" onClick={() => addRow()} className={`${smallButton} inline-flex items-center gap-1`}>
          <Plus className="size-3.5" aria-hidden />
          Another account
        </button>
        <NewAccountForm accounts={accounts.data ?? []} onAdded={placeAccount} />
      </div>
      <button
        type="button"
        disabled={toPost.length === 0 || post.isPending}
        onClick={() => post.mutate(toPost, { onError: (error) => notify.error(error.message) })}
        className={primaryButton}
      >
        {post.isPending ? "Saving..." : "Save opening balances"}
      </button>
    </div>
  );
}

// Adds a bank account or a card under the next free code of its kind.
function NewAccountForm({ accounts, onAdded }: { accounts: readonly Account[]; onAdded: (account: Account) => void }) {
  const [name, setName] = useState("");
  const [kind, setKind] = useState<StartingKind>("bank");
  const create = useCreateAccount();
  const notify = useNotify();

  function add() {
    const code = startingCode(accounts, kind);
    if (code === null) {
      notify.error(`no free code left for a ${startingKinds[kind].label.toLowerCase()}`);
      return;
    }
    create.mutate(
      { code, name: name.trim(), account_type: startingKinds[kind].type, placeholder: false },
      {
        onSuccess: (account) => {
          setName("");
          onAdded(account);
          notify.success(accountSavedText(account));
        },
        onError: (error) => notify.error(error.message),
      },
    );
  }

  return (
    <form
      className="flex items-center gap-2"
      onSubmit={(e) => {
        e.preventDefault();
        add();
      }}
    >
      <input
        aria-label="New account name"
        placeholder="New account name"
        value={name}
        onChange={(e) => setName(e.target.value)}
        className={fieldClass}
      />
      <select aria-label="New account kind" value={kind} onChange={(e) => setKind(e.target.value as StartingKind)} className={fieldClass}>
        {(Object.keys(startingKinds) as StartingKind[]).map((k) => (
          <option key={k} value={k}>
            {startingKinds[k].label}
          </option>
        ))}
      </select>
      <button type="submit" disabled={name.trim() === "" || create.isPending} className={smallButton}>
        Add account
      </button>
    </form>
  );
}
