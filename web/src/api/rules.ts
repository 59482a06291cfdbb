// The learned categorization rules.
import { queryOptions } from "@tanstack/react-query";
import { request } from "./client";
import type { StatusAnswer } from "./journal";
import { ruleKeys, uncategorizedKeys } from "./keys";
import { useChange } from "./query-client";

export interface RuleSplitItem {
  account_id: number;
  // Left out by the server when the account is unknown.
  account_name?: string;
  // Hundredths of a percent: 10000 is the whole amount.
  percent: number;
}

export interface Rule {
  id: number;
  normalized_memo: string;
  vendor_key: string;
  rule_type: "single" | "split";
  // Null for split rules.
  account_id: number | null;
  // Left out when empty: always for split rules, and when the account is gone.
  account_name?: string;
  // Left out for single rules.
  splits?: RuleSplitItem[];
  hit_count: number;
  // UTC database time; null until the rule was first applied.
  last_matched_at: string | null;
  created_at: string;
  updated_at: string;
}

// An account makes the rule a single-account rule; otherwise the splits replace the old ones.
export interface UpdateRuleRequest {
  account_id?: number;
  splits?: RuleSplitItem[];
}

export function listRules(): Promise<Rule[]> {
  return request("GET", "/rules");
}

export function updateRule(id: number, changes: UpdateRuleRequest): Promise<StatusAnswer> {
  return request("PUT", `/rules/${id}`, changes);
}

export function deleteRule(id: number): Promise<StatusAnswer> {
  return request("DELETE", `/rules/${id}`);
}

export function rulesQuery() {
  return queryOptions({ queryKey: ruleKeys.list(), queryFn: listRules });
}

// Besides the rules, the fuzzy suggestions and the smart batch's come from them; the exact
// suggestions come from the memo history, and no line moves.
const rulesChanged = [ruleKeys.all, uncategorizedKeys.fuzzySuggestions(), uncategorizedKeys.smartBatch()];

// `onDone` runs once the server has taken the change, before the rules are read again (see useChange).
export function useUpdateRule(id: number, onDone?: () => void) {
  return useChange((changes: UpdateRuleRequest) => updateRule(id, changes), rulesChanged, onDone);
}

export function useDeleteRule(id: number, onDone?: () => void) {
  return useChange(() => deleteRule(id), rulesChanged, onDone);
}
