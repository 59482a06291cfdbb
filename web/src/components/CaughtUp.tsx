// Shown in place of a list when nothing is left to categorize; `children` says what is done.
import type { ReactNode } from "react";

export function CaughtUp({ children }: { children: ReactNode }) {
  return (
    <div className="rounded bg-white px-6 py-12 text-center shadow-sm">
      <p className="text-lg font-semibold">All caught up!</p>
      <p className="text-stone-500">{children}</p>
    </div>
  );
}
