// The Recent tab of the book dialog: the books opened lately, the newest first.
import { useQuery } from "@tanstack/react-query";
import { recentBooksQuery, type RecentBookEntry } from "../api/company";
import { timeSince } from "../lib/books";
import { pathKey, pathRef, type PathRef } from "../lib/paths";

interface RecentTabProps {
  busy: boolean;
  onOpen: (book: PathRef) => void;
}

function status(book: RecentBookEntry, now: Date): string {
  if (book.active) return "Active";
  if (!book.exists) return "Missing";
  return timeSince(book.opened_at, now);
}

export function RecentTab({ busy, onOpen }: RecentTabProps) {
  const recent = useQuery(recentBooksQuery());

  if (recent.isPending) return <p className="text-sm text-stone-500">Loading...</p>;
  if (recent.isError) return <p className="text-sm text-red-700">{recent.error.message}</p>;
  // A server that cannot read its list answers null: no entries.
  const books = recent.data ?? [];
  if (books.length === 0) {
    return <p className="text-sm text-stone-500">No recent books. Use Browse to find a book.</p>;
  }

  const now = new Date();
  return (
    <ul className="-mx-2">
      {books.map((book) => {
        // The open book is already open, and a missing file cannot be opened.
        const clickable = !book.active && book.exists;
        return (
          <li key={pathKey(book)}>
            <button
              type="button"
              disabled={!clickable || busy}
              onClick={() => onOpen(pathRef(book.path, book.path_b64))}
              className="flex w-full items-center gap-3 rounded px-2 py-2 text-left enabled:hover:bg-stone-100 disabled:cursor-default"
            >
              <span className="min-w-0 flex-1">
                <span className="block truncate font-medium">{book.name}</span>
                <span className="block truncate text-xs text-stone-500">{book.path}</span>
              </span>
              <span
                className={`shrink-0 text-xs ${
                  book.active ? "font-medium text-orange-700" : book.exists ? "text-stone-500" : "text-red-600"
                }`}
              >
                {status(book, now)}
              </span>
            </button>
          </li>
        );
      })}
    </ul>
  );
}
