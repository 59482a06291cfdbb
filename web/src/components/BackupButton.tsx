// The sidebar's Backup button: downloads a zip of the open book under the server's name for it.
import { Download } from "lucide-react";
import { useDownloadBackup } from "../api/company";
import { useNotify } from "./Notices";

export function BackupButton() {
  const backup = useDownloadBackup();
  const notify = useNotify();
  return (
    <button
      type="button"
      disabled={backup.isPending}
      onClick={() =>
        backup.mutate(undefined, {
          onSuccess: (name) => notify.success(`Backup saved as ${name}`),
          onError: (error) => notify.error(`backup failed: ${error.message}`),
        })
      }
      className="flex w-full items-center gap-3 rounded px-3 py-2 text-sm hover:bg-stone-800 hover:text-white disabled:opacity-60 md:max-lg:justify-center md:max-lg:px-0"
    >
      <Download className="size-4 shrink-0" aria-hidden />
      {/* Out of sight, not out of the button's name, while the sidebar shows icons alone. */}
      <span className="md:max-lg:sr-only">{backup.isPending ? "Backing up..." : "Backup"}</span>
    </button>
  );
}
