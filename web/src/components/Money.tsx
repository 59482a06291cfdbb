// An amount of cents as the user reads it; negative amounts in red.
import { formatMoney } from "../lib/money";

export function Money({ cents }: { cents: number }) {
  return <span className={cents < 0 ? "text-red-600" : undefined}>{formatMoney(cents)}</span>;
}
