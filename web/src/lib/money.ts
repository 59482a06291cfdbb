// Money is integer cents everywhere; these are the only places where dollars appear.

// Grouping is fixed to commas: the decimal point is, and a locale's "1.234.56" would misread.
const dollarGrouping = new Intl.NumberFormat("en-US", { maximumFractionDigits: 0 });

// "$1,234.56"; a negative amount in parentheses: "($1,234.56)".
export function formatMoney(cents: number): string {
  const whole = Math.abs(cents);
  const dollars = Math.floor(whole / 100);
  const rest = whole % 100;
  const text = `$${dollarGrouping.format(dollars)}.${String(rest).padStart(2, "0")}`;
  return cents < 0 ? `(${text})` : text;
}

const decimalNumber = /^[+-]?(\d+\.?\d*|\.\d+)$/;

// What the user typed, as cents: "$" and "," are ignored; anything that is not a number is 0.
export function parseMoneyEntry(text: string): number {
  const cleaned = text.replace(/[$,]/g, "").trim();
  if (!decimalNumber.test(cleaned)) return 0;
  const cents = Math.round(Number(cleaned) * 100);
  return Object.is(cents, -0) ? 0 : cents;
}

// The entry field's text for an amount: empty for zero, else dollars with two decimals, no grouping.
export function moneyEntryText(cents: number): string {
  return cents === 0 ? "" : (cents / 100).toFixed(2);
}
