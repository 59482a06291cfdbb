import { describe, expect, it } from "vitest";
import { offsetOfRow, rowWindow } from "./virtualWindow";

describe("rowWindow", () => {
  const base = { viewport: 400, rowHeight: 40, count: 1000, overscan: 5 };
  const cases = [
    { name: "at the top: the rows in view and the margin below", offset: 0, start: 0, end: 15 },
    { name: "the list still below the fold draws its first rows", offset: -300, start: 0, end: 8 },
    { name: "the list far below the fold draws only the margin", offset: -2000, start: 0, end: 5 },
    { name: "in the middle: margins on both sides", offset: 4000, start: 95, end: 115 },
    { name: "part of a row in view counts as in view", offset: 4020, start: 95, end: 116 },
    { name: "at the end: stops at the last row", offset: 39700, start: 987, end: 1000 },
    { name: "scrolled past the end draws nothing", offset: 60000, start: 1000, end: 1000 },
  ];
  for (const c of cases) {
    it(c.name, () => {
      const got = rowWindow({ ...base, offset: c.offset });
      expect([got.start, got.end]).toEqual([c.start, c.end]);
      // The stand-in space and the drawn rows always add up to the whole list's height.
      expect(got.before + (got.end - got.start) * base.rowHeight + got.after).toBe(base.count * base.rowHeight);
    });
  }

  it("an empty list and an unmeasured row height draw nothing and do not divide by zero", () => {
    expect(rowWindow({ ...base, count: 0, offset: 0 })).toEqual({ start: 0, end: 0, before: 0, after: 0 });
    const unmeasured = rowWindow({ ...base, rowHeight: 0, offset: 100 });
    expect(Number.isFinite(unmeasured.after)).toBe(true);
    expect(unmeasured.end).toBeLessThanOrEqual(base.count);
  });
});

describe("offsetOfRow", () => {
  it("puts the row a third of the way down, never above the list's top", () => {
    expect(offsetOfRow(100, 40, 600)).toBe(3800);
    expect(offsetOfRow(2, 40, 600)).toBe(0);
  });
});
