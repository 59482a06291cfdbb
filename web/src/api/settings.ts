// The open book's settings the client keeps: one text value per key, "" when the key was never set.
import { queryOptions } from "@tanstack/react-query";
import { isNotFound, request } from "./client";
import { settingKeys } from "./keys";
import { useChange } from "./query-client";

export interface Setting {
  key: string;
  value: string;
}

// Set to "1" once the user has put the first-run panel away.
export const gettingStartedDismissedKey = "getting_started_dismissed";

export function getSetting(key: string): Promise<Setting> {
  return request("GET", `/settings/${encodeURIComponent(key)}`);
}

export function putSetting({ key, value }: Setting): Promise<Setting> {
  return request("PUT", `/settings/${encodeURIComponent(key)}`, { value });
}

// A key the server does not know will not appear on a second try.
export function settingQuery(key: string) {
  return queryOptions({
    queryKey: settingKeys.detail(key),
    queryFn: () => getSetting(key),
    retry: (failures, error) => failures < 1 && !isNotFound(error),
  });
}

export function usePutSetting() {
  return useChange(putSetting, [settingKeys.all]);
}
