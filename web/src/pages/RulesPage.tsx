// The learned categorization rules: find one, point it at another account, or delete it.
import { useMemo, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { accountsQuery, isPostable, type Account } from "../api/accounts";
import { rulesQuery, useDeleteRule, useUpdateRule, type Rule } from "../api/rules";
import { AccountSelect } from "../components/AccountSelect";
import { fieldClass, stackedNarrow } from "../components/classes";
import { ErrorMessage } from "../components/ErrorMessage";
import { useNotify } from "../components/Notices";
import { PageHeading } from "../components/PageHeading";
import { filterRules, ruleAccountName, splitPartLabel, utcTimestamp } from "../lib/rules";
import { DeleteButton } from "../components/DeleteButton";

const smallButton = "rounded border border-stone-300 bg-white px-2 py-0.5 text-xs hover:bg-stone-100 disabled:opacity-50";
const headClass = "px-3 py-2 font-medium";
const cellClass = "px-3 py-2";

export function RulesPage() {
  const rules = useQuery(rulesQuery());
  const accounts = useQuery(accountsQuery());
  const postable = useMemo(() => (accounts.data ?? []).filter(isPostable), [accounts.data]);
  const [search, setSearch] = useState("");
  const shown = useMemo(() => filterRules(rules.data ?? [], search), [rules.data, search]);

  return (
    <div>
      <PageHeading>Auto-Categorization Rules</PageHeading>
      <p className="mb-4 max-w-3xl text-sm text-stone-600">
        Rules are learned automatically when you categorize transactions. Matching transactions will be auto-categorized on future
        imports.
      </p>
      <ErrorMessage message={(rules.error ?? accounts.error)?.message} className="mb-4" />
      {rules.isPending || accounts.isPending ? (
        <p className="text-stone-500">Loading...</p>
      ) : rules.data?.length === 0 ? (
        <div className="rounded border border-dashed border-stone-300 bg-white p-8 text-center">
          <p className="font-medium">No rules yet</p>
          <p className="mt-1 text-sm text-stone-500">
            Rules are created automatically when you categorize imported transactions. Import a bank statement and categorize some
            transactions to get started.
          </p>
        </div>
      ) : (
        rules.data && (
          <>
            <input
              type="search"
              aria-label="Search rules"
              placeholder="Search rules..."
              value={search}
              onChange={(e) => setSearch(e.target.value)}
              className={`${fieldClass} mb-4 w-80 max-w-full`}
            />
            {shown.length === 0 ? (
              <p className="text-stone-500">No rules match "{search}"</p>
            ) : (
              <table className={`w-full rounded bg-white text-sm shadow-sm ${stackedNarrow}`}>
                <thead className="border-b border-stone-200 text-left text-stone-500">
                  <tr>
                    <th className={headClass}>Pattern</th>
                    <th className={headClass}>Category</th>
                    <th className={headClass}>Type</th>
                    <th className={`${headClass} text-right`}>Hits</th>
                    <th className={headClass}>Last Matched</th>
                    <th className="w-40 px-3 py-2" />
                  </tr>
                </thead>
                <tbody>
                  {shown.map((rule) => (
                    <RuleRow key={rule.id} rule={rule} accounts={postable} />
                  ))}
                </tbody>
              </table>
            )}
          </>
        )
      )}
    </div>
  );
}

function RuleRow({ rule, accounts }: { rule: Rule; accounts: readonly Account[] }) {
  // The account being chosen; null while the category is only shown.
  const [draft, setDraft] = useState<number | null>(null);
  const [confirming, setConfirming] = useState(false);
  const notify = useNotify();
  const save = useUpdateRule(rule.id, () => notify.success(`Rule for ${rule.normalized_memo} saved`));
  const remove = useDeleteRule(rule.id, () => notify.success(`Rule for ${rule.normalized_memo} deleted`));
  const lastMatched = utcTimestamp(rule.last_matched_at);

  function edit() {
    save.reset();
    const current = rule.account_id ?? 0;
    setDraft(accounts.some((account) => account.id === current) ? current : 0);
  }

  return (
    <tr className="border-b border-stone-100 align-top last:border-0">
      <td className={`${cellClass} cell-wide max-w-xs truncate font-mono text-xs`} title={rule.normalized_memo}>
        {rule.normalized_memo}
      </td>
      <td className={cellClass}>
        {draft === null ? (
          <CategoryButton rule={rule} onEdit={edit} />
        ) : (
          <span className="flex flex-wrap items-center gap-2">
            <AccountSelect
              aria-label="Account"
              accounts={accounts}
              none="Select account..."
              value={draft}
              onChange={setDraft}
              className={fieldClass}
            />
            <button
              type="button"
              disabled={draft === 0 || save.isPending}
              onClick={() => save.mutate({ account_id: draft }, { onSuccess: () => setDraft(null) })}
              className={smallButton}
            >
              Save
            </button>
            <button type="button" onClick={() => setDraft(null)} className={smallButton}>
              Cancel
            </button>
            <ErrorMessage message={save.error?.message} className="w-full" />
          </span>
        )}
      </td>
      <td className={cellClass} data-label="Type">
        {rule.rule_type === "split" ? "Split" : "Single"}
      </td>
      <td className={`${cellClass} text-right`} data-label="Hits">
        {rule.hit_count}
      </td>
      <td className={cellClass} data-label="Last Matched">
        {lastMatched ? lastMatched.toLocaleDateString() : "Never"}
      </td>
      <td className={`${cellClass} text-right`}>
        {confirming ? (
          <span className="flex justify-end gap-2">
            <button
              type="button"
              disabled={remove.isPending}
              onClick={() => remove.mutate()}
              className="rounded bg-red-600 px-2 py-0.5 text-xs font-medium text-white hover:bg-red-700 disabled:opacity-50"
            >
              Confirm
            </button>
            <button
              type="button"
              onClick={() => {
                remove.reset();
                setConfirming(false);
              }}
              className={smallButton}
            >
              Cancel
            </button>
          </span>
        ) : (
          <DeleteButton title="Delete rule" onClick={() => setConfirming(true)} />
        )}
        <ErrorMessage message={remove.error?.message} className="mt-1" />
      </td>
    </tr>
  );
}

// The rule's target as a button that opens the account choice.
function CategoryButton({ rule, onEdit }: { rule: Rule; onEdit: () => void }) {
  const split = rule.rule_type === "split";
  return (
    <button
      type="button"
      title={split ? "Click to change to a single-account rule" : "Click to edit"}
      onClick={onEdit}
      className="rounded px-1 text-left hover:bg-orange-50"
    >
      {split
        ? (rule.splits ?? []).map((part, i) => (
            <span key={i} className="block">
              {splitPartLabel(part)}
            </span>
          ))
        : ruleAccountName(rule)}
    </button>
  );
}
