import { describe, expect, it } from "vitest";
import { formatMoney, moneyEntryText, parseMoneyEntry } from "./money";

describe("formatMoney", () => {
  const cases = [
    { cents: 0, text: "$0.00" },
    { cents: 5, text: "$0.05" },
    { cents: 123456, text: "$1,234.56" },
    { cents: -123456, text: "($1,234.56)" },
    { cents: -7, text: "($0.07)" },
    { cents: 123456789012, text: "$1,234,567,890.12" },
  ];
  for (const c of cases) {
    it(`shows ${c.cents} as ${c.text}`, () => {
      expect(formatMoney(c.cents)).toBe(c.text);
    });
  }
});

describe("money entry", () => {
  // What leaving the field does: the cents it commits and the text it then shows.
  const cases = [
    { typed: "12", cents: 1200, shown: "12.00" },
    { typed: "$1,234.5", cents: 123450, shown: "1234.50" },
    { typed: "abc", cents: 0, shown: "" },
    { typed: "", cents: 0, shown: "" },
    { typed: "0.00", cents: 0, shown: "" },
    { typed: "-0", cents: 0, shown: "" },
    { typed: " 19.99 ", cents: 1999, shown: "19.99" },
    { typed: "-42.1", cents: -4210, shown: "-42.10" },
    { typed: ".5", cents: 50, shown: "0.50" },
    { typed: "0.004", cents: 0, shown: "" },
    { typed: "12abc", cents: 0, shown: "" },
    { typed: "1.2.3", cents: 0, shown: "" },
    { typed: "1e3", cents: 0, shown: "" },
    { typed: "Infinity", cents: 0, shown: "" },
  ];
  for (const c of cases) {
    it(`reads ${JSON.stringify(c.typed)} as ${c.cents} cents and shows ${JSON.stringify(c.shown)}`, () => {
      const cents = parseMoneyEntry(c.typed);
      expect(cents).toBe(c.cents);
      expect(moneyEntryText(cents)).toBe(c.shown);
    });
  }
});
