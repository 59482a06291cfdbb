import { describe, expect, it } from "vitest";
import { clickTick, withTicks } from "./ticks";

describe("clickTick", () => {
  const order = [10, 20, 30, 40, 50];
  const cases = [
    { name: "a plain click changes only its row", ticks: [10], clicked: 40, checked: true, anchor: 10, shift: false, after: [10, 40] },
    { name: "shift ticks the range downwards", ticks: [], clicked: 40, checked: true, anchor: 20, shift: true, after: [20, 30, 40] },
    { name: "shift ticks the range upwards", ticks: [50], clicked: 20, checked: true, anchor: 40, shift: true, after: [50, 20, 30, 40] },
    {
      name: "shift clears the range when the row is cleared",
      ticks: [10, 20, 30, 40, 50],
      clicked: 40,
      checked: false,
      anchor: 20,
      shift: true,
      after: [10, 50],
    },
    {
      name: "shift without an earlier click changes only its row",
      ticks: [],
      clicked: 30,
      checked: true,
      anchor: null,
      shift: true,
      after: [30],
    },
    { name: "an earlier row no longer shown is no anchor", ticks: [], clicked: 30, checked: true, anchor: 99, shift: true, after: [30] },
    { name: "shift on the anchor itself", ticks: [], clicked: 30, checked: true, anchor: 30, shift: true, after: [30] },
  ];
  for (const c of cases) {
    it(c.name, () => {
      const after = clickTick(new Set(c.ticks), { order, clicked: c.clicked, checked: c.checked, anchor: c.anchor, shift: c.shift });
      expect([...after].sort()).toEqual([...c.after].sort());
    });
  }
});

describe("withTicks", () => {
  it("sets only the given rows and leaves the others as they were", () => {
    expect([...withTicks(new Set([1, 9]), [1, 2, 3], true)].sort()).toEqual([1, 2, 3, 9]);
    expect([...withTicks(new Set([1, 2, 9]), [1, 2, 3], false)]).toEqual([9]);
  });
});
