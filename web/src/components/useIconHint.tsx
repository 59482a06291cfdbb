// The name of a sidebar item beside its icon, while the pointer is over it or it has the focus, when the
// sidebar shows icons alone (the item keeps its name for screen readers; this only shows it).
import { useState, type FocusEvent, type MouseEvent } from "react";

// Where the name shows: beside the item, vertically centred on it.
interface Hint {
  text: string;
  left: number;
  top: number;
}

const gapPx = 8;

// The hint of the element an event came from: the name on its nearest `data-hint` holder, placed beside the
// link or button it came from (or the holder itself).
function hintOf(target: EventTarget): Hint | null {
  if (!(target instanceof Element)) return null;
  const holder = target.closest<HTMLElement>("[data-hint]");
  const text = holder?.dataset.hint;
  if (!holder || !text) return null;
  const box = target.closest("a, button") ?? holder;
  const rect = box.getBoundingClientRect();
  return { text, left: rect.right + gapPx, top: rect.top + rect.height / 2 };
}

export function useIconHint() {
  const [hint, setHint] = useState<Hint | null>(null);
  const handlers = {
    onMouseOver: (e: MouseEvent) => setHint(hintOf(e.target)),
    onMouseLeave: () => setHint(null),
    onFocus: (e: FocusEvent) => setHint(hintOf(e.target)),
    onBlur: () => setHint(null),
  };
  const shown = hint && (
    // Shown only while the sidebar is icons alone; at other widths the names are in view already.
    <div
      role="tooltip"
      style={{ left: hint.left, top: hint.top }}
      className="pointer-events-none fixed z-50 hidden -translate-y-1/2 rounded bg-stone-800 px-2 py-1 text-xs whitespace-nowrap text-white shadow-lg md:max-lg:block"
    >
      {hint.text}
    </div>
  );
  return { handlers, shown };
}
