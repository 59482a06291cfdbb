import { describe, expect, it } from "vitest";
import { defaultExportYear, parseYear, yearEndDate, yearRange } from "./yearEnd";

describe("year-end pack year", () => {
  // Local midnight of New Year's Day: a UTC reading would still be in the old year west of Greenwich.
  const newYearsDay = new Date(2027, 0, 1, 0, 0, 0);

  it("offers last year when it has entries, else this year", () => {
    expect(defaultExportYear(newYearsDay, true)).toBe(2026);
    expect(defaultExportYear(newYearsDay, false)).toBe(2027);
  });

  it("covers the calendar year", () => {
    expect(yearRange(2026)).toEqual({ from: "2026-01-01", to: "2026-12-31" });
    expect(yearEndDate(2026)).toBe("2026-12-31");
  });

  const years = [
    { text: "2026", year: 2026 },
    { text: " 2025 ", year: 2025 },
    { text: "0999", year: null },
    { text: "26", year: null },
    { text: "20260", year: null },
    { text: "2026.5", year: null },
    { text: "", year: null },
  ];
  for (const c of years) {
    it(`reads "${c.text}"`, () => expect(parseYear(c.text)).toBe(c.year));
  }
});
