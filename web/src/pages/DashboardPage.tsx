// The dashboard: figures, charts and quick actions of the open book.
import { PageHeading } from "../components/PageHeading";

export function DashboardPage() {
  return <PageHeading>Dashboard</PageHeading>;
}
