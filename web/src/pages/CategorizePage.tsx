// The queue of uncategorized transactions.
import { PageHeading } from "../components/PageHeading";

export function CategorizePage() {
  return <PageHeading>Categorize Transactions</PageHeading>;
}
