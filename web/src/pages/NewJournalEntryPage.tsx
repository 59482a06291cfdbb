// The form for posting a new journal entry.
import { PageHeading } from "../components/PageHeading";

export function NewJournalEntryPage() {
  return <PageHeading>New Journal Entry</PageHeading>;
}
