// Previous and next page of a paged list; shown only when the list has more than one page.
import type { Pagination } from "../api/query";

const buttonClass = "rounded border border-stone-300 bg-white px-3 py-1 text-sm hover:bg-stone-100 disabled:opacity-40";

export function Pager({ pagination, onPage }: { pagination: Pagination; onPage: (page: number) => void }) {
  const { page, per_page, total } = pagination;
  if (total <= per_page) return null;
  const pages = Math.ceil(total / per_page);
  return (
    <div className="my-3 flex items-center justify-center gap-3 text-sm">
      <button type="button" disabled={page <= 1} onClick={() => onPage(page - 1)} className={buttonClass}>
        Prev
      </button>
      <span>
        Page {page} of {pages}
      </span>
      <button type="button" disabled={page >= pages} onClick={() => onPage(page + 1)} className={buttonClass}>
        Next
      </button>
    </div>
  );
}
