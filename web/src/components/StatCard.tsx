// One headline figure: a label, an amount and, below it, whatever explains the amount.
import type { ReactNode } from "react";
import { Money } from "./Money";

export function StatCard({ label, cents, children }: { label: string; cents?: number; children?: ReactNode }) {
  return (
    <div role="group" aria-label={label} className="rounded-lg border border-stone-200 bg-white p-4">
      <div className="text-sm text-stone-500">{label}</div>
      {cents !== undefined && (
        <div className="mt-1 text-xl font-semibold tabular-nums">
          <Money cents={cents} />
        </div>
      )}
      {children}
    </div>
  );
}
