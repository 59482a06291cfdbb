// The mark on a preview row whose amount deserves a second look; nothing for a row without a warning.
import { TriangleAlert } from "lucide-react";
import type { ImportPreviewRow } from "../../api/imports";

export function RowWarning({ row }: { row: Pick<ImportPreviewRow, "warning"> }) {
  if (!row.warning) return null;
  return (
    <span title={row.warning} className="flex items-center gap-1 text-xs text-amber-700">
      <TriangleAlert className="size-3.5" aria-hidden />
      {row.warning}
    </span>
  );
}
