// The queue of transactions still on the uncategorized account.
import { request } from "./client";

export interface UncategorizedCount {
  count: number;
}

export function getUncategorizedCount(): Promise<UncategorizedCount> {
  return request("GET", "/uncategorized/count");
}
