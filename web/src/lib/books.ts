// Texts and paths of the book dialog: ages of recent books, folders, file names.

const minute = 60;
const hour = 60 * minute;
const day = 24 * hour;
const month = 30 * day;
const fallbackDownloadName = "backup.zip";

// "just now", "5m ago", "3h ago", "12d ago", else the local date of `openedAt`.
export function timeSince(openedAt: string, now: Date): string {
  const opened = new Date(openedAt);
  const seconds = Math.floor((now.getTime() - opened.getTime()) / 1000);
  if (seconds < minute) return "just now";
  if (seconds < hour) return `${Math.floor(seconds / minute)}m ago`;
  if (seconds < day) return `${Math.floor(seconds / hour)}h ago`;
  if (seconds < month) return `${Math.floor(seconds / day)}d ago`;
  return opened.toLocaleDateString();
}

// The folder of a file path: everything before its last "/" ("/" for a file at the root).
export function folderOf(path: string): string {
  const slash = path.lastIndexOf("/");
  if (slash < 0) return "";
  return slash === 0 ? "/" : path.slice(0, slash);
}

// Where a new book named `name` goes in `folder`.
export function newBookPath(folder: string, name: string): string {
  return `${folder.replace(/\/+$/, "")}/${name}.db`;
}

// A book name cannot hold folder separators.
export function cleanBookName(text: string): string {
  return text.replace(/[/\\]/g, "");
}

// The file name of a Content-Disposition header: the UTF-8 "filename*=" form when present (it keeps
// names the plain form cannot carry), else the name after "filename=", quotes optional.
export function downloadName(disposition: string | null, fallback = fallbackDownloadName): string {
  if (disposition == null) return fallback;
  const extended = /filename\*=UTF-8''([^;\s]+)/i.exec(disposition)?.[1];
  if (extended !== undefined) {
    try {
      return decodeURIComponent(extended);
    } catch {
      // A malformed escape: the plain form names the file.
    }
  }
  const marker = "filename=";
  const at = disposition.indexOf(marker);
  if (at < 0) return fallback;
  let name = disposition.slice(at + marker.length).trim();
  const quoted = /^"((?:[^"\\]|\\.)*)"/.exec(name);
  name = quoted?.[1] !== undefined ? quoted[1].replace(/\\(.)/g, "$1") : (name.split(";")[0] ?? "").trim();
  return name || fallback;
}
