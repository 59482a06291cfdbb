import { describe, expect, it } from "vitest";
import { offsetOfRow, rowWindow, windowParts } from "./virtualWindow";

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

describe("windowParts", () => {
  const rowHeight = 40;
  // Rows 20 to 30 of 100 in view.
  const view = { start: 20, end: 30, before: 800, after: 2800 };
  const cases = [
    { name: "no focused row", pinned: null, parts: [{ gap: 800 }, { start: 20, end: 30 }, { gap: 2800 }] },
    { name: "the focused row in view", pinned: 25, parts: [{ gap: 800 }, { start: 20, end: 30 }, { gap: 2800 }] },
    {
      name: "the focused row above the view",
      pinned: 5,
      parts: [{ gap: 200 }, { start: 5, end: 6 }, { gap: 560 }, { start: 20, end: 30 }, { gap: 2800 }],
    },
    { name: "the first row focused", pinned: 0, parts: [{ start: 0, end: 1 }, { gap: 760 }, { start: 20, end: 30 }, { gap: 2800 }] },
    { name: "the row just above", pinned: 19, parts: [{ gap: 760 }, { start: 19, end: 20 }, { start: 20, end: 30 }, { gap: 2800 }] },
    {
      name: "the focused row below the view",
      pinned: 50,
      parts: [{ gap: 800 }, { start: 20, end: 30 }, { gap: 800 }, { start: 50, end: 51 }, { gap: 1960 }],
    },
    { name: "the last row focused", pinned: 99, parts: [{ gap: 800 }, { start: 20, end: 30 }, { gap: 2760 }, { start: 99, end: 100 }] },
    { name: "a row no longer in the list", pinned: 120, parts: [{ gap: 800 }, { start: 20, end: 30 }, { gap: 2800 }] },
  ];
  for (const c of cases) {
    it(c.name, () => {
      const parts = windowParts(view, c.pinned, rowHeight, 100);
      expect(parts).toEqual(c.parts);
      // The parts always stand for the whole list.
      const height = parts.reduce((sum, part) => sum + ("gap" in part ? part.gap : (part.end - part.start) * rowHeight), 0);
      expect(height).toBe(100 * rowHeight);
    });
  }
});
