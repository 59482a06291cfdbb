// The projected cash balance and the recurring transactions behind it.
import { PageHeading } from "../components/PageHeading";

export function ForecastPage() {
  return <PageHeading>Cash Flow Forecast</PageHeading>;
}
