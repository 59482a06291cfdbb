// The projected cash balance and the recurring transactions the server finds in imported history.
import { queryOptions } from "@tanstack/react-query";
import { request } from "./client";
import { forecastKeys } from "./keys";

export type Frequency = "weekly" | "biweekly" | "monthly" | "quarterly" | "annual";

export interface ForecastPoint {
  date: string;
  balance: number;
}

export interface RecurringTransaction {
  normalized_memo: string;
  frequency: Frequency;
  // Cents of one occurrence: positive coming in, negative going out.
  avg_amount: number;
  occurrences: number;
  last_date: string;
  next_date: string;
  // 0.3 to 1, two decimals.
  confidence: number;
  account_name: string;
  account_type: string;
}

export interface ForecastData {
  current_balance: number;
  // One per day, today first.
  points: ForecastPoint[];
  recurring: RecurringTransaction[] | null;
  days_out: number;
  projected_low: number;
  projected_high: number;
  // Index of the first point below zero; null while the balance stays at or above it.
  runway_days: number | null;
}

export function getForecast(days?: number): Promise<ForecastData> {
  return request("GET", days === undefined ? "/forecast" : `/forecast?days=${days}`);
}

export function getRecurring(): Promise<RecurringTransaction[] | null> {
  return request("GET", "/forecast/recurring");
}

export function forecastQuery(days: number) {
  return queryOptions({ queryKey: forecastKeys.days(days), queryFn: () => getForecast(days) });
}
