// The look of fields and buttons the screens share.
export const fieldClass = "rounded border border-stone-300 bg-white px-2 py-1 text-sm";
export const plainButton = "rounded border border-stone-300 bg-white px-3 py-1.5 text-sm hover:bg-stone-100 disabled:opacity-50";
export const smallButton = "rounded border border-stone-300 bg-white px-2 py-1 text-xs hover:bg-stone-100 disabled:opacity-50";
export const primaryButton = "rounded bg-orange-600 px-3 py-1.5 text-sm font-medium text-white hover:bg-orange-700 disabled:opacity-50";
export const smallPrimaryButton =
  "rounded bg-orange-600 px-2 py-1 text-xs font-medium text-white hover:bg-orange-700 disabled:opacity-50";

// A table of rows with controls that turns each row into wrapping lines of cells (see `stacked-rows` in
// index.css) when the screen's room is narrower than its columns need: below 64rem for the wide tables
// of the categorizing screens, below 36rem for tables of a few columns.
export const stackedWide = "@max-5xl:stacked-rows";
export const stackedNarrow = "@max-xl:stacked-rows";
