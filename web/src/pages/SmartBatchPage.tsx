// Groups of similar uncategorized transactions, each given one category and approved together.
import { Fragment, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { ChevronDown, ChevronRight } from "lucide-react";
import { accountsQuery, isPostable } from "../api/accounts";
import { smartBatchQuery, useApproveSmartBatch, type MemoGroup, type SmartBatchApproveResult } from "../api/uncategorized";
import { CategoryPicker } from "../components/CategoryPicker";
import { CaughtUp } from "../components/CaughtUp";
import { primaryButton } from "../components/classes";
import { DismissButton } from "../components/DismissButton";
import { ErrorMessage } from "../components/ErrorMessage";
import { HeadTick } from "../components/HeadTick";
import { Money } from "../components/Money";
import { PageHeading } from "../components/PageHeading";
import { plural, wholePercent } from "../lib/categorize";
import { approvalOf, groupCategory, ruleTicks } from "../lib/groups";
import { withTicks } from "../lib/ticks";

const columns = 6;

export function SmartBatchPage() {
  const batch = useQuery(smartBatchQuery());
  const accounts = useQuery(accountsQuery());
  // The user's choices by pattern; a pattern without one shows its suggestion.
  const [choices, setChoices] = useState<ReadonlyMap<string, number>>(() => new Map());
  // Null until the user ticks something: the patterns a rule explains start ticked.
  const [ticked, setTicked] = useState<ReadonlySet<string> | null>(null);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(() => new Set());
  const [result, setResult] = useState<SmartBatchApproveResult | null>(null);

  const approve = useApproveSmartBatch();

  const groups = batch.data?.groups ?? [];
  const postable = (accounts.data ?? []).filter(isPostable);
  const offered = new Set(postable.map((account) => account.id));
  const ticks = ticked ?? ruleTicks(groups);
  const categoryOf = (group: MemoGroup) => groupCategory(group, choices, offered);
  const { approvals, transactions } = approvalOf(groups, ticks, categoryOf);
  const patterns = groups.map((group) => group.normalized_memo);
  const allTicked = patterns.length > 0 && patterns.every((pattern) => ticks.has(pattern));

  // The choices are dropped once the groups have been read again, so the approved ones never show unticked.
  function approveTicked() {
    approve.mutate(approvals, {
      onSuccess: (answer) => {
        setResult(answer);
        setChoices(new Map());
        setTicked(null);
      },
    });
  }

  function tick(patterns: readonly string[], checked: boolean) {
    setTicked(withTicks(ticks, patterns, checked));
  }

  function choose(pattern: string, accountId: number) {
    setChoices(new Map([...choices, [pattern, accountId]]));
    if (accountId !== 0) tick([pattern], true);
  }

  function toggleSamples(pattern: string) {
    const open = expanded.has(pattern);
    setExpanded(withTicks(expanded, [pattern], !open));
  }

  return (
    <div>
      <PageHeading>Smart Batch</PageHeading>
      {batch.data && groups.length > 0 && (
        <p className="-mt-4 mb-6 text-sm text-stone-600">
          {batch.data.total_groups} {plural(batch.data.total_groups, "pattern")} detected across {batch.data.total_transactions}{" "}
          uncategorized {plural(batch.data.total_transactions, "transaction")}
        </p>
      )}
      {result && <Approved result={result} onDismiss={() => setResult(null)} />}
      <ErrorMessage message={(batch.error ?? accounts.error ?? approve.error)?.message} className="mb-4" />

      {batch.isPending ? (
        <p className="text-stone-500">Analyzing transactions...</p>
      ) : batch.data && groups.length === 0 ? (
        <CaughtUp>No uncategorized transactions to group.</CaughtUp>
      ) : (
        batch.data && (
          <>
            <table className="mb-4 w-full rounded bg-white text-sm shadow-sm">
              <thead className="border-b border-stone-200 text-left text-stone-500">
                <tr>
                  <HeadTick
                    label="Select all"
                    all={allTicked}
                    onChange={(checked) => tick(patterns, checked)}
                    className="w-8 px-3 py-2"
                  />
                  <th className="px-3 py-2 font-medium">Pattern</th>
                  <th className="w-20 px-3 py-2 text-right font-medium">Count</th>
                  <th className="w-32 px-3 py-2 text-right font-medium">Total</th>
                  <th className="w-32 px-3 py-2 font-medium">Source</th>
                  <th className="w-80 px-3 py-2 font-medium">Category</th>
                </tr>
              </thead>
              <tbody>
                {groups.map((group) => {
                  const pattern = group.normalized_memo;
                  const open = expanded.has(pattern);
                  const category = categoryOf(group);
                  const Chevron = open ? ChevronDown : ChevronRight;
                  return (
                    <Fragment key={pattern}>
                      <tr className="border-b border-stone-100">
                        <td className="px-3 py-2">
                          <input
                            type="checkbox"
                            aria-label={`Select ${pattern}`}
                            checked={ticks.has(pattern)}
                            onChange={(e) => tick([pattern], e.target.checked)}
                          />
                        </td>
                        <td className="px-3 py-2">
                          <button
                            type="button"
                            aria-expanded={open}
                            onClick={() => toggleSamples(pattern)}
                            className="flex items-center gap-1 text-left hover:text-orange-700"
                          >
                            <Chevron className="size-4 shrink-0 text-stone-400" aria-hidden />
                            {pattern}
                          </button>
                        </td>
                        <td className="px-3 py-2 text-right">{group.transaction_count}</td>
                        <td className="px-3 py-2 text-right">
                          <Money cents={group.total_amount} />
                        </td>
                        <td className="px-3 py-2">
                          <Source group={group} />
                        </td>
                        <td className="px-3 py-2">
                          <CategoryPicker
                            accounts={postable}
                            value={category}
                            onChange={(accountId) => choose(pattern, accountId)}
                            suggested={group.suggestion_source === "rule" && category === group.suggested_account_id}
                            amount={group.total_amount}
                          />
                        </td>
                      </tr>
                      {open && (
                        <tr className="border-b border-stone-100 bg-stone-50">
                          <td />
                          <td colSpan={columns - 1} className="px-3 py-2 text-xs text-stone-600">
                            <ul>
                              {group.sample_memos.map((memo) => (
                                <li key={memo}>{memo}</li>
                              ))}
                            </ul>
                            {group.transaction_count > group.sample_memos.length && (
                              <p className="text-stone-400">...and {group.transaction_count - group.sample_memos.length} more</p>
                            )}
                          </td>
                        </tr>
                      )}
                    </Fragment>
                  );
                })}
              </tbody>
            </table>
            <div className="flex items-center justify-between rounded bg-white px-4 py-3 text-sm shadow-sm">
              <span>
                {approvals.length} {plural(approvals.length, "group")} selected ({transactions} {plural(transactions, "transaction")})
              </span>
              <button type="button" disabled={transactions === 0 || approve.isPending} onClick={approveTicked} className={primaryButton}>
                {approve.isPending
                  ? "Approving..."
                  : `Approve ${approvals.length} ${plural(approvals.length, "Group")} (${transactions} txns)`}
              </button>
            </div>
          </>
        )
      )}
    </div>
  );
}

function Source({ group }: { group: MemoGroup }) {
  const fuzzy = group.fuzzy_suggestion;
  if (group.suggestion_source === "rule") return <span>Rule</span>;
  if (group.suggestion_source === "history") return <span>History</span>;
  if (group.suggestion_source === "fuzzy" && fuzzy) {
    return <span title={`Similar to: ${fuzzy.matched_memo}`}>Fuzzy ({wholePercent(fuzzy.score)}%)</span>;
  }
  return <span className="text-stone-400">Manual</span>;
}

function Approved({ result, onDismiss }: { result: SmartBatchApproveResult; onDismiss: () => void }) {
  return (
    <div
      className="mb-4 flex items-center justify-between rounded border border-green-200 bg-green-50 px-4 py-3 text-sm text-green-800"
      role="status"
    >
      <span>
        Categorized {result.categorized} {plural(result.categorized, "transaction")}, created {result.rules_created}{" "}
        {plural(result.rules_created, "rule")}
      </span>
      <DismissButton title="Dismiss" onClick={onDismiss} />
    </div>
  );
}
