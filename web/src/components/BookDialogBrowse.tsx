// The Browse tab of the book dialog: walk the folders and pick a book file.
import { useEffect } from "react";
import { Database, Folder, CornerLeftUp } from "lucide-react";
import { keepPreviousData, useQuery } from "@tanstack/react-query";
import { browseQuery, type BrowseResponse } from "../api/company";
import { breadcrumbs, parentOf, pathKey, pathRef, type PathRef } from "../lib/paths";

interface BrowseTabProps {
  // The folder to show; an empty path for the open book's folder.
  folder: PathRef;
  busy: boolean;
  onFolder: (folder: PathRef) => void;
  // Told the absolute folder's text each time one is shown.
  onShown: (folder: string) => void;
  onOpen: (book: PathRef) => void;
}

const rowClass =
  "flex w-full items-center gap-2 rounded px-2 py-1.5 text-left text-sm enabled:hover:bg-stone-100 disabled:cursor-default";

export function BrowseTab({ folder, busy, onFolder, onShown, onOpen }: BrowseTabProps) {
  // The last folder stays on screen while the next one loads.
  const listing = useQuery({ ...browseQuery(folder), placeholderData: keepPreviousData });
  const shown = listing.isPlaceholderData ? undefined : listing.data?.path;
  useEffect(() => {
    if (shown !== undefined) onShown(shown);
  }, [shown, onShown]);

  if (listing.isError) {
    const parent = parentOf(folder);
    return (
      <div className="text-sm">
        <p className="text-red-700">{listing.error.message}</p>
        {parent !== null && (
          <button
            type="button"
            onClick={() => onFolder(parent)}
            className="mt-2 rounded border border-stone-300 px-3 py-1 hover:bg-stone-100"
          >
            Go up
          </button>
        )}
      </div>
    );
  }
  if (listing.data === undefined) return <p className="text-sm text-stone-500">Loading...</p>;
  return <FolderListing listing={listing.data} busy={busy} onFolder={onFolder} onOpen={onOpen} />;
}

interface FolderListingProps {
  listing: BrowseResponse;
  busy: boolean;
  onFolder: (folder: PathRef) => void;
  onOpen: (book: PathRef) => void;
}

function FolderListing({ listing, busy, onFolder, onOpen }: FolderListingProps) {
  const crumbs = breadcrumbs(pathRef(listing.path, listing.path_b64));
  return (
    <div>
      <nav aria-label="Folder" className="mb-3 flex flex-wrap items-center gap-1 text-sm text-stone-600">
        <button type="button" onClick={() => onFolder({ path: "/" })} className="rounded px-1 hover:bg-stone-100 hover:text-stone-900">
          /
        </button>
        {crumbs.map((crumb, i) =>
          i === crumbs.length - 1 ? (
            <span key={pathKey(crumb.folder)} className="px-1 font-medium text-stone-900">
              {crumb.name}
            </span>
          ) : (
            <span key={pathKey(crumb.folder)} className="flex items-center gap-1">
              <button
                type="button"
                onClick={() => onFolder(crumb.folder)}
                className="rounded px-1 hover:bg-stone-100 hover:text-stone-900"
              >
                {crumb.name}
              </button>
              <span aria-hidden>/</span>
            </span>
          ),
        )}
      </nav>
      <ul className="-mx-2">
        {listing.parent !== "" && (
          <li>
            <button type="button" onClick={() => onFolder(pathRef(listing.parent, listing.parent_b64))} className={rowClass}>
              <CornerLeftUp className="size-4 text-stone-500" aria-hidden />
              ..
            </button>
          </li>
        )}
        {listing.entries.map((entry) => (
          <li key={pathKey(entry)}>
            {entry.is_dir ? (
              <button type="button" onClick={() => onFolder(pathRef(entry.path, entry.path_b64))} className={rowClass}>
                <Folder className="size-4 text-stone-500" aria-hidden />
                {entry.name}
              </button>
            ) : (
              <button
                type="button"
                disabled={entry.active || busy}
                onClick={() => onOpen(pathRef(entry.path, entry.path_b64))}
                className={rowClass}
              >
                <Database className="size-4 text-orange-600" aria-hidden />
                <span className="flex-1">{entry.name}</span>
                {entry.active && <span className="text-xs font-medium text-orange-700">Active</span>}
              </button>
            )}
          </li>
        ))}
      </ul>
      {listing.entries.length === 0 && <p className="text-sm text-stone-500">No folders or .db files here</p>}
    </div>
  );
}
