// What a key pressed on a table row does, while the row's picker is closed.

export type RowKeyAction =
  | { kind: "move"; by: 1 | -1 }
  | { kind: "split" }
  | { kind: "tick" }
  | { kind: "help" }
  // Opens the row's picker with `search` already typed.
  | { kind: "pick"; search: string };

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
}

// `split` tells whether the rows have a split editor; without one "s" is typed into the picker like any letter.
// Keys held with Ctrl, Cmd or Alt, the space bar and named keys (Enter, Tab...) keep their usual meaning.
export function rowKeyAction({ key, ctrlKey, metaKey, altKey }: KeyPress, split: boolean): RowKeyAction | null {
  if (ctrlKey || metaKey || altKey) return null;
  switch (key) {
    case "j":
    case "ArrowDown":
      return { kind: "move", by: 1 };
    case "k":
    case "ArrowUp":
      return { kind: "move", by: -1 };
    case "x":
      return { kind: "tick" };
    case "?":
      return { kind: "help" };
    case "/":
      return { kind: "pick", search: "" };
    case "s":
      if (split) return { kind: "split" };
  }
  // One printable character; named keys are longer ("Enter", "F2") and some characters take two code units.
  if ([...key].length !== 1 || key.trim() === "") return null;
  return { kind: "pick", search: key };
}

// The keys as the help lists them.
export function rowKeyHelp(split: boolean): [keys: string, what: string][] {
  return [
    ["j / ↓", "next row"],
    ["k / ↑", "previous row"],
    ...(split ? [["s", "split the row"] as [string, string]] : []),
    ["x", "tick the row"],
    ["/ or any letter", "choose the category (Enter picks the lit one)"],
    ["Esc", "close the list"],
    ["?", "show or hide these keys"],
  ];
}
