// The learned categorization rules.
import { PageHeading } from "../components/PageHeading";

export function RulesPage() {
  return <PageHeading>Auto-Categorization Rules</PageHeading>;
}
