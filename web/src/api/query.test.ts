import { describe, expect, it } from "vitest";
import { withQuery } from "./query";

describe("withQuery", () => {
  const cases = [
    { name: "no parameters", params: {}, path: "/journal-entries" },
    { name: "absent fields left out", params: { from: "", to: undefined, page: 2 }, path: "/journal-entries?page=2" },
    { name: "zero is a value", params: { amount: 0, per_page: 50 }, path: "/journal-entries?amount=0&per_page=50" },
    { name: "text is encoded", params: { memo: "A&B 50%=x" }, path: "/journal-entries?memo=A%26B+50%25%3Dx" },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(withQuery("/journal-entries", c.params)).toBe(c.path);
    });
  }
});
