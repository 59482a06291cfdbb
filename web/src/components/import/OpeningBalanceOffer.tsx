// Offers a statement's opening balance as its account's, while the account has no opening entry.
import { useQuery } from "@tanstack/react-query";
import { accountsQuery, type Account } from "../../api/accounts";
import { equityEntriesQuery, openingEquity, usePostOpeningBalances } from "../../api/opening";
import { dayBefore, hasOpeningEntry, rawBalance } from "../../lib/opening";
import { formatMoney } from "../../lib/money";
import { smallPrimaryButton } from "../classes";
import { useNotify } from "../Notices";

interface Props {
  account: Account;
  // Raw cents before the statement's first row, dated the day before it.
  openingBalance: number;
  firstDate: string;
}

export function OpeningBalanceOffer({ account, openingBalance, firstDate }: Props) {
  const notify = useNotify();
  const accounts = useQuery(accountsQuery());
  const equityId = openingEquity(accounts.data ?? [])?.id ?? 0;
  const equityEntries = useQuery(equityEntriesQuery(equityId));
  const post = usePostOpeningBalances(([entry]) => {
    if (entry)
      notify.success(`Opening balance of ${account.name} saved as entry #${entry.id}`, {
        link: { to: `/journal-entries/${entry.id}`, label: "View" },
      });
  });
  const date = dayBefore(firstDate);

  // Known only once the accounts, and the equity account's entries when it exists, have been read.
  const known = accounts.isSuccess && (equityId === 0 || equityEntries.isSuccess);
  const opened = equityId !== 0 && hasOpeningEntry(equityEntries.data?.data ?? [], account.id, equityId);
  if (!known || opened || post.isSuccess) return null;
  return (
    <div className="my-3 flex flex-wrap items-center gap-3 rounded border border-sky-200 bg-sky-50 px-3 py-2 text-sm text-sky-900">
      <span className="flex-1">
        This statement shows {account.name} at {formatMoney(rawBalance(openingBalance, account.account_type))} on {date}, before its first
        row.
      </span>
      <button
        type="button"
        disabled={post.isPending}
        onClick={() =>
          post.mutate([{ accountId: account.id, raw: openingBalance, date }], { onError: (error) => notify.error(error.message) })
        }
        className={smallPrimaryButton}
      >
        Use as opening balance
      </button>
    </div>
  );
}
