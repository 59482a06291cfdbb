// The bar at the top of a narrow window: a menu button that opens the navigation over the screen. Escape
// closes it and gives the focus back to the button; choosing an item closes it.
import { useEffect, useId, useRef, useState, type ReactNode } from "react";
import { Menu, X } from "lucide-react";

interface Props {
  // The menu's content, given the function that closes the menu.
  children: (close: () => void) => ReactNode;
}

export function MenuBar({ children }: Props) {
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  const panelId = useId();

  const close = () => setOpen(false);

  useEffect(() => {
    if (!open) return;
    // The first item takes the focus, so the keyboard goes on from the menu, not from the page behind it.
    panel.current?.querySelector<HTMLElement>("nav a")?.focus();
    const onKeyDown = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      setOpen(false);
      button.current?.focus();
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, [open]);

  return (
    <div className="md:hidden">
      <header className="flex h-12 items-center gap-2 bg-stone-900 px-3 text-white">
        <button
          ref={button}
          type="button"
          aria-label="Menu"
          aria-expanded={open}
          aria-controls={panelId}
          onClick={() => setOpen(!open)}
          className="rounded p-1.5 text-stone-300 hover:bg-stone-800 hover:text-white"
        >
          {open ? <X className="size-5" aria-hidden /> : <Menu className="size-5" aria-hidden />}
        </button>
        <img src="/favicon.svg" alt="" className="size-6" />
        <span className="font-semibold">Tallyfox</span>
      </header>
      {open && (
        // Under the bar, whose button now closes the menu.
        <div className="fixed inset-x-0 top-12 bottom-0 z-40">
          <div className="absolute inset-0 bg-stone-900/40" aria-hidden onClick={close} />
          <div
            ref={panel}
            id={panelId}
            // Tabbing on past the last item leaves the menu, and closes it.
            onBlur={(e) => {
              const to = e.relatedTarget;
              if (to && !e.currentTarget.contains(to) && to !== button.current) close();
            }}
            className="absolute inset-y-0 left-0 flex w-64 max-w-full flex-col bg-stone-900 text-stone-200 shadow-xl"
          >
            {children(close)}
          </div>
        </div>
      )}
    </div>
  );
}
