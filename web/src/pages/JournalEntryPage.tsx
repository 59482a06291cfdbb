// One journal entry with its lines.
import { useParams } from "react-router";
import { PageHeading } from "../components/PageHeading";

export function JournalEntryPage() {
  const { id } = useParams();
  return <PageHeading>Journal Entry #{id}</PageHeading>;
}
