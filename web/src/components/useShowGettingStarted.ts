// Whether the dashboard shows the first-run panel: only while the book has no entries (one entry asked for, its
// total read) and the user has not dismissed it. `keep` holds it for the visit in which the user posted the first
// entries from it.
import { useQuery } from "@tanstack/react-query";
import { journalEntriesQuery } from "../api/journal";
import { gettingStartedDismissedKey, settingQuery } from "../api/settings";

export function useShowGettingStarted(keep: boolean): boolean {
  const entries = useQuery(journalEntriesQuery({ per_page: 1 }));
  const dismissed = useQuery(settingQuery(gettingStartedDismissedKey));
  const empty = entries.data?.pagination.total === 0;
  return (empty || keep) && !dismissed.isPending && dismissed.data?.value !== "1";
}
