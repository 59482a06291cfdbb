// Draws only the rows of a long table that are in view, measuring where the table's body stands in whatever box
// scrolls it. Short tables are drawn whole.
import { useCallback, useLayoutEffect, useState } from "react";
import { offsetOfRow, rowWindow, type RowWindow } from "../lib/virtualWindow";

// Up to this many rows a table is drawn whole: cheap enough, and every row stays in the page for the browser's find.
const drawnWhole = 120;
const overscan = 12;
// Until a row has been measured: the height of a row with one line of text and a picker.
const firstGuess = 45;

export interface VirtualRows extends RowWindow {
  // The height the gaps count per row not drawn.
  rowHeight: number;
  // The ref of the table's body.
  setBody: (element: HTMLTableSectionElement | null) => void;
  // Scrolls so that row `index` is drawn.
  reveal: (index: number) => void;
}

interface View {
  offset: number;
  viewport: number;
  rowHeight: number;
}

export function useVirtualRows(count: number): VirtualRows {
  const [body, setBody] = useState<HTMLTableSectionElement | null>(null);
  // Until measured, the window's height stands for the visible area, so the first drawing fills the screen.
  const [view, setView] = useState<View>(() => ({ offset: 0, viewport: window.innerHeight, rowHeight: firstGuess }));
  const whole = count <= drawnWhole;

  useLayoutEffect(() => {
    if (!body || whole) return;
    const scroller = scrollingBox(body);
    const measure = () => {
      const next = measureView(body, scroller);
      setView((now) => (sameDrawing(now, next, count) ? now : next));
    };
    measure();
    const target = scroller ?? window;
    target.addEventListener("scroll", measure, { passive: true });
    window.addEventListener("resize", measure);
    return () => {
      target.removeEventListener("scroll", measure);
      window.removeEventListener("resize", measure);
    };
  }, [body, whole, count]);

  const shown = whole ? { start: 0, end: count, before: 0, after: 0 } : rowWindow({ ...view, count, overscan });

  const { rowHeight } = view;
  const reveal = useCallback(
    (index: number) => {
      if (!body) return;
      const scroller = scrollingBox(body);
      const viewport = scroller ? scroller.clientHeight : window.innerHeight;
      const listTop = body.getBoundingClientRect().top - (scroller ? scroller.getBoundingClientRect().top : 0);
      const scrolled = scroller ? scroller.scrollTop : window.scrollY;
      const to = scrolled + listTop + offsetOfRow(index, rowHeight, viewport);
      if (scroller) scroller.scrollTop = to;
      else window.scrollTo({ top: to });
    },
    [body, rowHeight],
  );

  return { ...shown, rowHeight, setBody, reveal };
}

// Where the body stands in its scrolling box, and the average height of its drawn rows (rows with notes or an
// open split editor make it grow).
function measureView(body: HTMLTableSectionElement, scroller: HTMLElement | null): View {
  const top = scroller ? scroller.getBoundingClientRect().top : 0;
  const viewport = scroller ? scroller.clientHeight : window.innerHeight;
  const box = body.getBoundingClientRect();
  let spacers = 0;
  for (const spacer of body.querySelectorAll<HTMLElement>("[data-spacer]")) spacers += spacer.getBoundingClientRect().height;
  const drawn = body.querySelectorAll("[data-row]").length;
  const rowHeight = drawn > 0 ? Math.max(1, Math.round((box.height - spacers) / drawn)) : firstGuess;
  return { offset: Math.round(top - box.top), viewport, rowHeight };
}

// Whether two views draw the same rows at nearly the same height: then a new measure is no reason to draw again.
function sameDrawing(a: View, b: View, count: number): boolean {
  const before = rowWindow({ ...a, count, overscan });
  const after = rowWindow({ ...b, count, overscan });
  return before.start === after.start && before.end === after.end && Math.abs(a.rowHeight - b.rowHeight) <= 2;
}

// The nearest box around `element` that scrolls vertically; null for the window itself.
function scrollingBox(element: HTMLElement): HTMLElement | null {
  for (let at = element.parentElement; at; at = at.parentElement) {
    const overflow = getComputedStyle(at).overflowY;
    if ((overflow === "auto" || overflow === "scroll") && at !== document.documentElement) return at;
  }
  return null;
}
