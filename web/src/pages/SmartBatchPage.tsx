// Groups of similar uncategorized transactions, approved at once.
import { PageHeading } from "../components/PageHeading";

export function SmartBatchPage() {
  return <PageHeading>Smart Batch</PageHeading>;
}
