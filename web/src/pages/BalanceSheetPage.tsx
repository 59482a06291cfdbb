// The balance sheet as of a date.
import { PageHeading } from "../components/PageHeading";

export function BalanceSheetPage() {
  return <PageHeading>Balance Sheet</PageHeading>;
}
