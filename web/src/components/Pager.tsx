// Previous and next page of a paged list; shown only when the list has more than one page.
import type { Pagination } from "../api/query";

const buttonClass = "rounded border border-stone-300 bg-white px-3 py-1 text-sm hover:bg-stone-100 disabled:opacity-40";

// The steps through a list the server pages.
export function Pager({ pagination, onPage }: { pagination: Pagination; onPage: (page: number) => void }) {
  const { page, per_page, total } = pagination;
  if (total <= per_page) return null;
  return <PageSteps page={page} pages={Math.ceil(total / per_page)} onPage={onPage} previous="Prev" />;
}

interface StepsProps {
  page: number;
  pages: number;
  onPage: (page: number) => void;
  // The text of the button back.
  previous: string;
  // Said after where the list stands, as "(250 rows)".
  note?: string;
}

// The steps through any paged list, such as an import preview paged here.
export function PageSteps({ page, pages, onPage, previous, note }: StepsProps) {
  if (pages <= 1) return null;
  return (
    <div className="my-3 flex items-center justify-center gap-3 text-sm">
      <button type="button" disabled={page <= 1} onClick={() => onPage(page - 1)} className={buttonClass}>
        {previous}
      </button>
      <span>
        Page {page} of {pages}
        {note && ` ${note}`}
      </span>
      <button type="button" disabled={page >= pages} onClick={() => onPage(page + 1)} className={buttonClass}>
        Next
      </button>
    </div>
  );
}
