// The profit and loss statement for a period.
import { PageHeading } from "../components/PageHeading";

export function ProfitAndLossPage() {
  return <PageHeading>Profit &amp; Loss</PageHeading>;
}
