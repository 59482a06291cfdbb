// The chart of accounts with balances.
import { PageHeading } from "../components/PageHeading";

export function AccountsPage() {
  return <PageHeading>Chart of Accounts</PageHeading>;
}
