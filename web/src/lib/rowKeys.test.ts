import { describe, expect, it } from "vitest";
import { rowKeyAction } from "./rowKeys";

describe("rowKeyAction", () => {
  const plain = { ctrlKey: false, metaKey: false, altKey: false };
  const cases = [
    { key: "j", split: true, want: { kind: "move", by: 1 } },
    { key: "ArrowDown", split: true, want: { kind: "move", by: 1 } },
    { key: "k", split: true, want: { kind: "move", by: -1 } },
    { key: "ArrowUp", split: false, want: { kind: "move", by: -1 } },
    { key: "x", split: true, want: { kind: "tick" } },
    { key: "?", split: true, want: { kind: "help" } },
    { key: "s", split: true, want: { kind: "split" } },
    // Without a split editor, s is just the first letter of a search.
    { key: "s", split: false, want: { kind: "pick", search: "s" } },
    { key: "/", split: true, want: { kind: "pick", search: "" } },
    { key: "o", split: true, want: { kind: "pick", search: "o" } },
    { key: "R", split: true, want: { kind: "pick", search: "R" } },
    { key: "6", split: true, want: { kind: "pick", search: "6" } },
    { key: "é", split: true, want: { kind: "pick", search: "é" } },
    { key: "😀", split: true, want: { kind: "pick", search: "😀" } },
    // Keys that keep their usual meaning on the row's buttons and boxes.
    { key: " ", split: true, want: null },
    { key: "Enter", split: true, want: null },
    { key: "Tab", split: true, want: null },
    { key: "Escape", split: true, want: null },
    { key: "F2", split: true, want: null },
    { key: "Shift", split: true, want: null },
  ];
  for (const c of cases) {
    it(`${JSON.stringify(c.key)} (split ${c.split})`, () => {
      expect(rowKeyAction({ key: c.key, ...plain }, c.split)).toEqual(c.want);
    });
  }

  it("keys held with a modifier are the browser's", () => {
    for (const modifier of ["ctrlKey", "metaKey", "altKey"]) {
      for (const key of ["j", "x", "c", "/"]) expect(rowKeyAction({ key, ...plain, [modifier]: true }, true)).toBeNull();
    }
  });
});
