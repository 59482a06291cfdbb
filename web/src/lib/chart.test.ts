import { describe, expect, it } from "vitest";
import { barRange, gridValues, labelIndexes, lineRange, linePath, monthDay, monthName, shortDate, xPosition, yScale } from "./chart";

describe("value ranges", () => {
  const cases = [
    { name: "bars of nothing keep a one-cent top", range: barRange([0, 0]), want: { low: 0, high: 1 } },
    { name: "bars rise to the largest value", range: barRange([500, 120000, 7]), want: { low: 0, high: 120000 } },
    { name: "negative bars do not lower the floor", range: barRange([-300, 200]), want: { low: 0, high: 200 } },
    { name: "a line of positives starts at zero", range: lineRange([300, 900]), want: { low: 0, high: 900 } },
    { name: "a line below zero reaches its lowest", range: lineRange([-2500, 900]), want: { low: -2500, high: 900 } },
    { name: "a line wholly below zero keeps a one-cent top", range: lineRange([-2500, -10]), want: { low: -2500, high: 1 } },
    { name: "an empty line", range: lineRange([]), want: { low: 0, high: 1 } },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(c.range).toEqual(c.want);
    });
  }
});

describe("gridValues", () => {
  it("splits the range at quarters in whole cents", () => {
    expect(gridValues({ low: 0, high: 100000 })).toEqual([0, 25000, 50000, 75000, 100000]);
    expect(gridValues({ low: -1000, high: 1000 })).toEqual([-1000, -500, 0, 500, 1000]);
    const odd = gridValues({ low: 0, high: 3 });
    expect(odd.every(Number.isInteger)).toBe(true);
    expect(odd[0]).toBe(0);
    expect(odd[4]).toBe(3);
  });
});

describe("yScale and xPosition", () => {
  it("puts the range's top at the top and its low at the bottom", () => {
    const y = yScale({ low: -100, high: 300 }, 10, 210);
    expect(y(300)).toBe(10);
    expect(y(-100)).toBe(210);
    expect(y(0)).toBe(160);
  });

  it("spreads points from left to right", () => {
    expect(xPosition(0, 12, 40, 590)).toBe(40);
    expect(xPosition(11, 12, 40, 590)).toBe(590);
    expect(xPosition(0, 1, 40, 590)).toBe(40);
  });

  it("draws a path through the points", () => {
    expect(
      linePath([
        { x: 1, y: 2 },
        { x: 3.25, y: 4 },
      ]),
    ).toBe("M1.0,2.0 L3.3,4.0");
    expect(linePath([])).toBe("");
  });
});

describe("labelIndexes", () => {
  const cases = [
    { count: 90, max: 7, want: [0, 15, 30, 45, 59, 74, 89] },
    { count: 30, max: 7, want: [0, 5, 10, 15, 19, 24, 29] },
    { count: 5, max: 7, want: [0, 1, 2, 3, 4] },
    { count: 2, max: 7, want: [0, 1] },
    { count: 1, max: 7, want: [0] },
    { count: 0, max: 7, want: [] },
  ];
  for (const c of cases) {
    it(`labels ${c.count} points with at most ${c.max}`, () => {
      expect(labelIndexes(c.count, c.max)).toEqual(c.want);
    });
  }
});

describe("date labels", () => {
  it("reads the month and day from the text", () => {
    expect(monthName("2026-03")).toBe("Mar");
    expect(monthName("2025-12-31")).toBe("Dec");
    expect(monthName("2026-01")).toBe("Jan");
    expect(monthDay("2026-03-05")).toBe("Mar 5");
    expect(shortDate("2026-11-30")).toBe("Nov 30, 2026");
  });
});
