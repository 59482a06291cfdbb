// The smart-batch screen's choices: a category per pattern, ticked patterns, and what approving sends.
import type { MemoGroup, SmartBatchApproval } from "../api/uncategorized";

// The user's choice for the pattern, else the suggested account when it is on offer, else 0.
export function groupCategory(group: MemoGroup, choices: ReadonlyMap<string, number>, offered: ReadonlySet<number>): number {
  const chosen = choices.get(group.normalized_memo);
  if (chosen !== undefined) return chosen;
  const suggested = group.suggested_account_id;
  return suggested !== null && offered.has(suggested) ? suggested : 0;
}

// Before the user ticks anything, the patterns a rule explains are ticked.
export function ruleTicks(groups: readonly MemoGroup[]): Set<string> {
  return new Set(groups.filter((group) => group.suggestion_source === "rule").map((group) => group.normalized_memo));
}

export interface Approval {
  approvals: SmartBatchApproval[];
  // The transactions of those patterns.
  transactions: number;
}

// The ticked patterns that have a category.
export function approvalOf(groups: readonly MemoGroup[], ticks: ReadonlySet<string>, category: (group: MemoGroup) => number): Approval {
  const approvals: SmartBatchApproval[] = [];
  let transactions = 0;
  for (const group of groups) {
    const accountId = category(group);
    if (!ticks.has(group.normalized_memo) || accountId === 0) continue;
    approvals.push({ normalized_memo: group.normalized_memo, account_id: accountId });
    transactions += group.transaction_count;
  }
  return { approvals, transactions };
}
