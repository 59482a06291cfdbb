// The New tab of the book dialog: create a book file, with the default chart or a copied one.
import { useQuery } from "@tanstack/react-query";
import { recentBooksQuery, type OpenBookRequest } from "../api/company";
import { cleanBookName, newBookPath } from "../lib/books";
import { pathKey } from "../lib/paths";

export interface NewBookFields {
  name: string;
  folder: string;
  // The path key (see pathKey) of the recent book whose chart is copied; empty for the default chart.
  copyFrom: string;
}

export const emptyNewBook: NewBookFields = { name: "", folder: "", copyFrom: "" };

interface NewBookTabProps {
  fields: NewBookFields;
  busy: boolean;
  onChange: (fields: NewBookFields) => void;
  onCreate: (book: OpenBookRequest) => void;
}

const inputClass = "w-full rounded border border-stone-300 px-3 py-1.5 text-sm outline-none focus:border-orange-500";

export function NewBookTab({ fields, busy, onChange, onCreate }: NewBookTabProps) {
  const recent = useQuery(recentBooksQuery());
  const sources = (recent.data ?? []).filter((book) => book.exists);
  const path = fields.name !== "" && fields.folder !== "" ? newBookPath(fields.folder, fields.name) : null;
  const source = sources.find((book) => pathKey(book) === fields.copyFrom);

  return (
    <form
      className="space-y-4"
      onSubmit={(e) => {
        e.preventDefault();
        if (path !== null)
          onCreate(source ? { path, copy_accounts_from: source.path, copy_accounts_from_b64: source.path_b64 } : { path });
      }}
    >
      <label className="block text-sm">
        <span className="mb-1 block font-medium">Book name</span>
        <input
          value={fields.name}
          placeholder="e.g. My Business"
          onChange={(e) => onChange({ ...fields, name: cleanBookName(e.target.value) })}
          className={inputClass}
        />
      </label>
      <label className="block text-sm">
        <span className="mb-1 block font-medium">Directory</span>
        <input
          value={fields.folder}
          placeholder="e.g. ~/Documents"
          onChange={(e) => onChange({ ...fields, folder: e.target.value })}
          className={inputClass}
        />
      </label>
      <label className="block text-sm">
        <span className="mb-1 block font-medium">Chart of accounts</span>
        <select value={fields.copyFrom} onChange={(e) => onChange({ ...fields, copyFrom: e.target.value })} className={inputClass}>
          <option value="">Default chart of accounts</option>
          {sources.map((book) => (
            <option key={pathKey(book)} value={pathKey(book)}>
              Copy from: {book.name}
            </option>
          ))}
        </select>
      </label>
      {path !== null && (
        <p className="break-all text-sm text-stone-600">
          Will create: <span className="font-mono">{path}</span>
        </p>
      )}
      <button
        type="submit"
        disabled={path === null || busy}
        className="rounded bg-orange-600 px-4 py-2 text-sm font-medium text-white hover:bg-orange-700 disabled:opacity-50"
      >
        {busy ? "Creating..." : "Create Book"}
      </button>
    </form>
  );
}
