// How the rules screen finds, names and dates a rule.
import type { Rule, RuleSplitItem } from "../api/rules";

export const unknownAccount = "Unknown account";

// The account a single rule posts to.
export function ruleAccountName(rule: Rule): string {
  return rule.account_name || unknownAccount;
}

// One part of a split rule: "Office Supplies (60%)"; a part whose account has no name shows its id.
export function splitPartLabel(part: RuleSplitItem): string {
  const name = part.account_name || `Account #${part.account_id}`;
  return `${name} (${(part.percent / 100).toFixed(0)}%)`;
}

// The rules whose pattern or account names hold the search text, ignoring letter case.
export function filterRules(rules: readonly Rule[], search: string): readonly Rule[] {
  const wanted = search.trim().toLowerCase();
  if (wanted === "") return rules;
  return rules.filter((rule) => {
    const names = [rule.normalized_memo, rule.account_name ?? "", ...(rule.splits ?? []).map((part) => part.account_name ?? "")];
    return names.some((name) => name.toLowerCase().includes(wanted));
  });
}

// The database writes "YYYY-MM-DD HH:MM:SS" in UTC; null stays null (never matched).
export function utcTimestamp(text: string | null): Date | null {
  if (text === null) return null;
  const moment = new Date(`${text.replace(" ", "T")}Z`);
  return Number.isNaN(moment.getTime()) ? null : moment;
}
