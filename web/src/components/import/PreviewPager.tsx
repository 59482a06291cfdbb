// Previous and next page of an import preview, with the number of rows; shown only when there is more than one page.
const buttonClass = "rounded border border-stone-300 bg-white px-3 py-1 text-sm hover:bg-stone-100 disabled:opacity-40";

export function PreviewPager(props: { page: number; pages: number; rows: number; onPage: (page: number) => void }) {
  const { page, pages, rows, onPage } = props;
  if (pages <= 1) return null;
  return (
    <div className="my-3 flex items-center justify-center gap-3 text-sm">
      <button type="button" disabled={page <= 1} onClick={() => onPage(page - 1)} className={buttonClass}>
        Previous
      </button>
      <span>
        Page {page} of {pages} ({rows} rows)
      </span>
      <button type="button" disabled={page >= pages} onClick={() => onPage(page + 1)} className={buttonClass}>
        Next
      </button>
    </div>
  );
}
