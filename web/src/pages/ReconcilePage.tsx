// Reconciling a bank or card account against its statement.
import { PageHeading } from "../components/PageHeading";

export function ReconcilePage() {
  return <PageHeading>Reconcile</PageHeading>;
}
