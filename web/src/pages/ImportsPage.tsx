// Past imports, newest first, with what the book still holds of each, and the undo of a whole import.
import { useState } from "react";
import { Link } from "react-router";
import { Dialog, DialogBackdrop, DialogPanel, DialogTitle } from "@headlessui/react";
import { useQuery } from "@tanstack/react-query";
import { importsQuery, useUndoImport, type ImportListItem } from "../api/imports";
import { plainButton, smallButton } from "../components/classes";
import { ErrorMessage } from "../components/ErrorMessage";
import { useNotify } from "../components/Notices";
import { PageHeading } from "../components/PageHeading";
import { importedAtText, oldCardSignMark, undoneText, undoQuestion } from "../lib/importHistory";
import { formatLabel } from "../lib/imports";

const headClass = "px-3 py-2 font-medium";
const cellClass = "px-3 py-2";
const dangerButton = "rounded bg-red-600 px-3 py-1.5 text-sm font-medium text-white hover:bg-red-700 disabled:opacity-50";

export function ImportsPage() {
  const imports = useQuery(importsQuery());
  // The import whose undo is being confirmed.
  const [confirming, setConfirming] = useState<ImportListItem | null>(null);
  const notify = useNotify();

  return (
    <div>
      <PageHeading>Imports</PageHeading>
      <ErrorMessage message={imports.error?.message} className="mb-4" />
      {imports.isPending ? (
        <p className="text-stone-500">Loading...</p>
      ) : imports.data?.length === 0 ? (
        <div className="rounded border border-dashed border-stone-300 bg-white p-8 text-center">
          <p className="font-medium">No imports yet</p>
          <p className="mt-1 text-sm text-stone-500">
            Statements you{" "}
            <Link to="/import" className="text-orange-700 underline">
              import
            </Link>{" "}
            are listed here, where a wrong one can be undone.
          </p>
        </div>
      ) : (
        imports.data && (
          <table className="w-full rounded bg-white text-sm shadow-sm">
            <thead className="border-b border-stone-200 text-left text-stone-500">
              <tr>
                <th className={headClass}>Imported</th>
                <th className={headClass}>File</th>
                <th className={headClass}>Account</th>
                <th className={headClass}>Format</th>
                <th className={`${headClass} text-right`}>Rows</th>
                <th className={`${headClass} text-right`}>Entries</th>
                <th className="px-3 py-2" />
              </tr>
            </thead>
            <tbody>
              {imports.data.map((item) => (
                <tr key={item.id} className="border-b border-stone-100 align-top last:border-0">
                  <td className={`${cellClass} whitespace-nowrap`}>{importedAtText(item.imported_at)}</td>
                  <td className={cellClass}>
                    {item.filename}
                    {item.old_card_sign && <span className="block text-xs text-amber-700">{oldCardSignMark}</span>}
                  </td>
                  <td className={cellClass}>{item.account_name || `Account #${item.account_id}`}</td>
                  <td className={cellClass}>{formatLabel(item.format)}</td>
                  <td className={`${cellClass} text-right`}>{item.row_count}</td>
                  <td className={`${cellClass} text-right`}>{item.entries}</td>
                  <td className={`${cellClass} text-right`}>
                    <button type="button" onClick={() => setConfirming(item)} className={smallButton}>
                      Undo import
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )
      )}
      {confirming && (
        <UndoDialog
          item={confirming}
          onClose={() => setConfirming(null)}
          onUndone={(deleted) => {
            setConfirming(null);
            notify.success(undoneText(confirming.filename, deleted));
          }}
        />
      )}
    </div>
  );
}

interface UndoDialogProps {
  item: ImportListItem;
  onClose: () => void;
  onUndone: (entriesDeleted: number) => void;
}

// Asks before the import's entries are deleted; a refusal stays in the dialog with the server's words.
function UndoDialog({ item, onClose, onUndone }: UndoDialogProps) {
  const undo = useUndoImport();
  return (
    <Dialog open onClose={onClose} className="fixed inset-0 z-50 flex items-center justify-center p-4">
      <DialogBackdrop className="fixed inset-0 bg-stone-900/50" />
      <DialogPanel className="relative w-full max-w-md rounded-lg bg-white p-5 shadow-xl">
        <DialogTitle className="mb-2 text-lg font-semibold">Undo import</DialogTitle>
        <p className="text-sm">{undoQuestion(item)}</p>
        <ErrorMessage message={undo.error?.message} className="mt-3" />
        <div className="mt-5 flex justify-end gap-2">
          <button type="button" onClick={onClose} className={plainButton}>
            Cancel
          </button>
          <button
            type="button"
            disabled={undo.isPending}
            onClick={() => undo.mutate(item.id, { onSuccess: (answer) => onUndone(answer.entries_deleted) })}
            className={dangerButton}
          >
            {undo.isPending ? "Undoing..." : "Undo import"}
          </button>
        </div>
      </DialogPanel>
    </Dialog>
  );
}
