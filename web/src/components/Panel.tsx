// A white box with a heading, the unit the report screens are built from.
import type { ReactNode } from "react";

export function Panel({ title, children, className = "" }: { title: ReactNode; children: ReactNode; className?: string }) {
  return (
    <section className={`rounded-lg border border-stone-200 bg-white p-5 ${className}`}>
      <h2 className="mb-4 text-base font-semibold text-stone-800">{title}</h2>
      {children}
    </section>
  );
}
