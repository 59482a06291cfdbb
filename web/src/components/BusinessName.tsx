// The open book's business name under the sidebar title; a click edits it in place.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { companyQuery, useRenameCompany } from "../api/company";

export function BusinessName() {
  const company = useQuery(companyQuery());
  // The text being typed; null while the name is only shown.
  const [draft, setDraft] = useState<string | null>(null);
  const save = useRenameCompany();

  if (draft === null) {
    const info = company.data;
    return (
      <button
        type="button"
        title="Click to edit business name"
        disabled={!info}
        onClick={() => {
          save.reset();
          setDraft(info?.business_name ?? "");
        }}
        className="w-full truncate rounded px-2 py-1 text-left text-sm text-stone-300 hover:bg-stone-800 hover:text-white"
      >
        {info?.business_name || info?.name || "..."}
      </button>
    );
  }

  return (
    <div>
      <input
        autoFocus
        value={draft}
        placeholder="Business name"
        readOnly={save.isPending}
        onChange={(e) => setDraft(e.target.value)}
        onKeyDown={(e) => {
          // The field closes once the new name has been read back, so the old one never flashes.
          if (e.key === "Enter") save.mutate(draft, { onSuccess: () => setDraft(null) });
          if (e.key === "Escape") setDraft(null);
        }}
        onBlur={() => {
          if (!save.isPending) setDraft(null);
        }}
        className="w-full rounded border border-stone-600 bg-stone-800 px-2 py-1 text-sm text-white outline-none focus:border-orange-500"
      />
      {save.error && <p className="mt-1 px-2 text-xs text-red-400">{save.error.message}</p>}
    </div>
  );
}
