// One page of previewed statement rows, each with its tick box, category (or transfer pairing) and status.
// Only the page's rows are drawn, and each row redraws only when its own choices change,
// so a statement of thousands of rows stays quick to review.
import { memo } from "react";
import { X } from "lucide-react";
import type { Account } from "../../api/accounts";
import type { ImportPreviewRow, TransferMatch } from "../../api/imports";
import { inclusionOf, rowStatus, transferDescription, type RowChoices, type RowStatus } from "../../lib/imports";
import { AccountPicker } from "../AccountPicker";
import { DismissButton } from "../DismissButton";
import { HeadTick } from "../HeadTick";
import { Money } from "../Money";
import { RowKeyHelp } from "../RowKeyHelp";
import { RowWarning } from "./RowWarning";
import { rowFocusClass, rowProps, useRowKeys } from "../useRowKeys";

const cellClass = "px-3 py-1.5";
const headClass = "px-3 py-2 font-medium";

// Row callbacks take the row index, so one stable function serves every row.
export interface RowActions {
  onInclude: (index: number, include: boolean) => void;
  onCategory: (index: number, accountId: number) => void;
  onDismissSplit: (index: number) => void;
  onPair: (index: number, pair: boolean) => void;
}

interface Props extends RowActions {
  rows: readonly ImportPreviewRow[];
  choices: RowChoices;
  // The page: row indexes from `from` up to, not including, `to`.
  from: number;
  to: number;
  payout: boolean;
  categories: readonly Account[];
  onIncludePage: (include: boolean) => void;
}

export function PreviewTable({ rows, choices, from, to, payout, categories, onIncludePage, ...actions }: Props) {
  const pageState = inclusionOf(choices, from, to);
  // The picker sets the row's category itself; the keys then go on to the next row.
  const { setBody, setPage, onKeyDown, helpOpen, closeHelp } = useRowKeys({ count: to - from });
  const shown = [];
  for (let i = from; i < to; i++) {
    shown.push(
      // Keyed by place on the page: turning the page redraws the same rows with new content instead of new rows.
      <PreviewRowView
        key={i - from}
        position={i - from}
        index={i}
        row={rows[i]!}
        included={choices.included[i] === 1}
        postable={choices.postable[i] === 1}
        category={choices.category[i]!}
        autoSplit={choices.autoSplit[i] === 1}
        paired={choices.paired[i] === 1}
        payout={payout}
        categories={categories}
        {...actions}
      />,
    );
  }

  return (
    // Fixed column widths: an automatic layout would measure every row's cells again on each change.
    // Below the width at which those columns leave the description its share, each row becomes lines of its
    // cells instead (see `stacked-rows`), so the row's choices stay in view.
    <div ref={setPage} tabIndex={-1} className="overflow-x-auto outline-none">
      <table
        className={`w-full table-fixed rounded bg-white text-sm shadow-sm ${payout ? "@max-[68rem]:stacked-rows" : "@max-4xl:stacked-rows"}`}
      >
        <thead className="border-b border-stone-200 text-left text-stone-500">
          <tr>
            <HeadTick
              label="Include page"
              all={pageState === "all"}
              some={pageState === "some"}
              onChange={onIncludePage}
              className="w-10 px-3 py-2"
            />
            <th className={`${headClass} w-28`}>Date</th>
            <th className={headClass}>Description</th>
            {payout ? (
              <>
                <th className={`${headClass} w-24 text-right`}>Gross</th>
                <th className={`${headClass} w-20 text-right`}>Fee</th>
                <th className={`${headClass} w-24 text-right`}>Net</th>
                <th className={`${headClass} w-28`}>Type</th>
              </>
            ) : (
              <th className={`${headClass} w-32 text-right`}>Amount</th>
            )}
            <th className={`${headClass} w-56`}>
              Category <span className="font-normal text-stone-400">(optional)</span>
            </th>
            <th className={`${headClass} w-36`}>Status</th>
          </tr>
        </thead>
        <tbody ref={setBody} onKeyDown={onKeyDown}>
          {shown}
        </tbody>
      </table>
      {helpOpen && <RowKeyHelp split={false} onClose={closeHelp} />}
    </div>
  );
}

interface RowProps extends RowActions {
  // The row's place on the page, and in the whole statement.
  position: number;
  index: number;
  row: ImportPreviewRow;
  included: boolean;
  postable: boolean;
  category: number;
  autoSplit: boolean;
  paired: boolean;
  payout: boolean;
  categories: readonly Account[];
}

const PreviewRowView = memo(function PreviewRowView(props: RowProps) {
  const { position, index, row, included, postable, category, autoSplit, paired, payout, categories } = props;
  const status = rowStatus(row, { postable, autoSplit, paired });
  // A possible transfer, or one the user un-paired, is offered for pairing; a recorded one is not.
  const offer = row.transfer && !row.transfer.recorded && !paired ? row.transfer : null;
  // Dimming the text cells alone, so the category button keeps its own colours.
  const text = `${cellClass} ${included ? "" : "text-stone-400"}`;
  return (
    <tr {...rowProps(position)} className={`border-b border-stone-100 last:border-0 ${rowFocusClass}`}>
      <td className={cellClass}>
        <input
          type="checkbox"
          aria-label="Include"
          checked={included}
          disabled={!postable}
          onChange={(e) => props.onInclude(index, e.target.checked)}
        />
      </td>
      <td className={`${text} whitespace-nowrap`}>{row.date}</td>
      <td className={`${text} cell-grow break-words`}>
        {row.description}
        <RowWarning row={row} />
      </td>
      {payout ? (
        <>
          <td className={`${text} text-right`}>
            <Money cents={row.gross ?? 0} />
          </td>
          <td className={`${text} text-right`}>
            <Money cents={row.fee ?? 0} />
          </td>
          <td className={`${text} text-right`}>
            <Money cents={row.amount} />
          </td>
          <td className={cellClass}>
            {row.category && (
              <span title={row.category} className="block truncate rounded bg-stone-100 px-2 py-0.5 text-xs text-stone-700">
                {row.category}
              </span>
            )}
          </td>
        </>
      ) : (
        <td className={`${text} text-right`}>
          <Money cents={row.amount} />
        </td>
      )}
      <td className={cellClass}>
        {paired && row.transfer ? (
          <TransferPairing transfer={row.transfer} onUnpair={() => props.onPair(index, false)} />
        ) : autoSplit && category === 0 ? (
          <span className="flex items-center gap-2">
            <span className="text-violet-700">Auto-split</span>
            <button
              type="button"
              title="Dismiss auto-split and categorize manually"
              onClick={() => props.onDismissSplit(index)}
              className="text-stone-400 hover:text-stone-700"
            >
              <X className="size-4" aria-hidden />
            </button>
          </span>
        ) : (
          <AccountPicker
            label="Category"
            accounts={categories}
            none="Categorize later"
            value={category}
            disabled={!included}
            onChange={(accountId) => props.onCategory(index, accountId)}
          />
        )}
        {offer && (
          <button
            type="button"
            title={transferDescription(offer)}
            disabled={!included}
            onClick={() => props.onPair(index, true)}
            className="mt-1 text-xs text-teal-700 hover:underline disabled:opacity-50"
          >
            Pair as transfer ↔ {offer.account_name}
          </button>
        )}
      </td>
      <td className={cellClass}>{status && <StatusBadge status={status} />}</td>
    </tr>
  );
});

// The row completes the other half of its transfer: the other account is shown in place of a category.
function TransferPairing({ transfer, onUnpair }: { transfer: TransferMatch; onUnpair: () => void }) {
  return (
    <span className="flex items-center gap-2">
      <span title={transferDescription(transfer)} className="truncate text-teal-700">
        Transfer ↔ {transfer.account_name}
      </span>
      <DismissButton title="Un-pair and import as a transaction of its own" onClick={onUnpair} />
    </span>
  );
}

const badgeColours: Record<RowStatus["label"], string> = {
  "Zero amount": "bg-stone-100 text-stone-600",
  Duplicate: "bg-amber-100 text-amber-800",
  "Transfer recorded": "bg-amber-100 text-amber-800",
  Transfer: "bg-teal-100 text-teal-800",
  "Auto-split": "bg-violet-100 text-violet-800",
  Auto: "bg-green-100 text-green-800",
  Fuzzy: "bg-sky-100 text-sky-800",
};

function StatusBadge({ status }: { status: RowStatus }) {
  return (
    <span title={status.tooltip} className={`rounded px-2 py-0.5 text-xs font-medium whitespace-nowrap ${badgeColours[status.label]}`}>
      {status.label}
    </span>
  );
}
