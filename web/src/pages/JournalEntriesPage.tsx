// The journal entries, page by page.
import { PageHeading } from "../components/PageHeading";

export function JournalEntriesPage() {
  return <PageHeading>Journal Entries</PageHeading>;
}
