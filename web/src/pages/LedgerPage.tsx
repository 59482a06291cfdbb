// The lines of one account with a running balance.
import { PageHeading } from "../components/PageHeading";

export function LedgerPage() {
  return <PageHeading>Ledger</PageHeading>;
}
