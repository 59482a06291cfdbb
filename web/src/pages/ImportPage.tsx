// Importing a statement file.
import { PageHeading } from "../components/PageHeading";

export function ImportPage() {
  return <PageHeading>Import Transactions</PageHeading>;
}
