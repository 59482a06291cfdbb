// "Download PDF": builds the document on a click, disabled until there is something to print.
import { useState } from "react";
import { FileDown } from "lucide-react";

export function PdfButton({ onExport }: { onExport: (() => Promise<void>) | null }) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  async function run(exportPdf: () => Promise<void>) {
    setBusy(true);
    setError(null);
    try {
      await exportPdf();
    } catch (err) {
      setError(err instanceof Error ? err.message : String(err));
    } finally {
      setBusy(false);
    }
  }

  return (
    <div className="flex items-center gap-3">
      {error && <span className="text-sm text-red-600">{error}</span>}
      <button
        type="button"
        disabled={onExport === null || busy}
        onClick={() => onExport && void run(onExport)}
        className="flex items-center gap-2 rounded bg-orange-600 px-3 py-1.5 text-sm font-medium text-white hover:bg-orange-700 disabled:opacity-50"
      >
        <FileDown className="size-4" aria-hidden />
        Download PDF
      </button>
    </div>
  );
}
