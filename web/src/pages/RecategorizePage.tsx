// Moving lines from one category to another.
import { PageHeading } from "../components/PageHeading";

export function RecategorizePage() {
  return <PageHeading>Recategorize Transactions</PageHeading>;
}
