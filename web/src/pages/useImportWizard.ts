// The import screen's state: what a preview is made from, the preview with the user's row choices,
// and the steps between them (a changed format, account or file drops the preview).
import { useCallback, useState } from "react";
import { useNavigate } from "react-router";
import {
  useCommitImport,
  useImportHeaders,
  usePreviewImport,
  type ColumnMapping,
  type DateFormat,
  type ImportPreviewResponse,
  type ImportPreviewRow,
  type PreviewRequest,
  type StatementFormat,
} from "../api/imports";
import type { ImportedState } from "../components/import/ImportedNotice";
import {
  commitRows,
  initialAmountMode,
  initialChoices,
  leavesUncategorized,
  mappedColumns,
  payoutCategory,
  suggestedCategory,
  withCategories,
  type AmountMode,
  type CategoryOf,
  type PayoutAccounts,
  type RowChoices,
} from "../lib/imports";

const defaultFileName = "import.csv";

// A generic file's header names and the user's mapping of them, with the order its dates are read in.
export interface Columns {
  headers: string[];
  mapping: ColumnMapping;
  mode: AmountMode;
  dateFormat: DateFormat;
  // The file's dates read either month first or day first: the user must choose before amounts are shown.
  dateOrderAmbiguous: boolean;
}

// What a preview was made from, kept with its rows: the commit must hash and post against the same.
export interface Preview {
  rows: ImportPreviewRow[];
  format: StatementFormat;
  accountId: number;
  fileName: string;
  // Present when rows are in another currency: the user must accept it before committing.
  currencyWarning?: string;
}

// Whether the user must still choose how the file's dates are read.
export function needsDateOrder(columns: Columns | null): boolean {
  return columns !== null && columns.dateOrderAmbiguous && columns.dateFormat === "auto";
}

export function useImportWizard() {
  const navigate = useNavigate();
  const [format, setFormat] = useState<StatementFormat>("chase_checking");
  const [accountId, setAccountId] = useState(0);
  const [payoutAccounts, setPayoutAccounts] = useState<PayoutAccounts>({ revenue: 0, returns: 0, fee: 0 });
  const [file, setFile] = useState<File | null>(null);
  // Changing it empties the file chooser, so choosing the same file again is noticed.
  const [fileInputKey, setFileInputKey] = useState(0);
  const [columns, setColumns] = useState<Columns | null>(null);
  const [preview, setPreview] = useState<Preview | null>(null);
  const [choices, setChoices] = useState<RowChoices | null>(null);
  const [page, setPage] = useState(1);
  const [setAll, setSetAll] = useState(0);
  const [allowCurrency, setAllowCurrency] = useState(false);

  const updateChoices = useCallback(
    (update: (current: RowChoices) => RowChoices) => setChoices((current) => (current ? update(current) : current)),
    [],
  );
  const headers = useImportHeaders();
  const previewing = usePreviewImport();
  const commit = useCommitImport((answer, sent) => {
    const imported: ImportedState = { imported: { filename: answer.filename, rowCount: answer.row_count } };
    navigate(leavesUncategorized(sent.rows) ? "/categorize" : "/journal-entries", { state: imported });
  });

  const payout = format === "stripe_payout";
  const generic = format === "generic";
  const columnsToSend = columns ? mappedColumns(columns.mapping, columns.mode) : null;
  const canPreview =
    file !== null && accountId !== 0 && !previewing.isPending && (!generic || (columnsToSend !== null && !needsDateOrder(columns)));

  // A reset mutation no longer reports, so an answer still on its way cannot bring a dropped preview back.
  function dropPreview() {
    previewing.reset();
    commit.reset();
    setPreview(null);
    setChoices(null);
    setAllowCurrency(false);
  }

  function loadHeaders(chosen: File) {
    setColumns(null);
    headers.mutate(chosen, {
      onSuccess: (answer) =>
        setColumns({
          headers: answer.headers,
          mapping: answer.mapping,
          mode: initialAmountMode(answer.mapping),
          dateFormat: "auto",
          dateOrderAmbiguous: answer.date_order_ambiguous,
        }),
    });
  }

  function forgetHeaders() {
    headers.reset();
    setColumns(null);
  }

  function chooseFormat(next: StatementFormat) {
    setFormat(next);
    dropPreview();
    if (next === "generic" && file) loadHeaders(file);
    else forgetHeaders();
  }

  function chooseAccount(next: number) {
    setAccountId(next);
    dropPreview();
  }

  function chooseFile(chosen: File | null) {
    setFile(chosen);
    dropPreview();
    if (generic && chosen) loadHeaders(chosen);
    else forgetHeaders();
  }

  function categoryOf(forFormat: StatementFormat, accountsForPayout: PayoutAccounts): CategoryOf {
    return forFormat === "stripe_payout" ? (row) => payoutCategory(row, accountsForPayout) : (row) => suggestedCategory(row, setAll);
  }

  function startPreview() {
    if (!file) return;
    const request: PreviewRequest = generic
      ? { file, format, accountId, columns: columnsToSend ?? {}, dateFormat: columns?.dateFormat }
      : { file, format, accountId };
    const made = { format, accountId, fileName: file.name || defaultFileName };
    const categories = categoryOf(format, payoutAccounts);
    previewing.mutate(request, {
      onSuccess: ({ rows, date_order_ambiguous, currency_warning }: ImportPreviewResponse) => {
        // Amounts dated in a guessed order are not shown: the user chooses the order first.
        if (generic && columns && date_order_ambiguous && columns.dateFormat === "auto") {
          setColumns({ ...columns, dateOrderAmbiguous: true });
          return;
        }
        setPreview({ rows, ...made, currencyWarning: currency_warning });
        setChoices(initialChoices(rows, categories, format === "stripe_payout"));
        setPage(1);
      },
    });
  }

  // The payout accounts decide the payout rows' categories, so a change while previewing applies to them.
  function choosePayoutAccounts(next: PayoutAccounts) {
    setPayoutAccounts(next);
    if (preview && choices) setChoices(withCategories(choices, preview.rows, categoryOf(preview.format, next)));
  }

  function chooseSetAll(accountIdForAll: number) {
    setSetAll(accountIdForAll);
    if (preview && choices) setChoices(withCategories(choices, preview.rows, () => accountIdForAll));
  }

  function commitPreview() {
    if (!preview || !choices) return;
    const payoutPreview = preview.format === "stripe_payout";
    commit.mutate({
      format: preview.format,
      account_id: preview.accountId,
      filename: preview.fileName,
      fee_account_id: payoutPreview && payoutAccounts.fee !== 0 ? payoutAccounts.fee : undefined,
      rows: commitRows(preview.rows, choices, payoutPreview),
      allow_currency: preview.currencyWarning && allowCurrency ? true : undefined,
    });
  }

  function cancel() {
    dropPreview();
    if (generic) {
      forgetHeaders();
      setFile(null);
      setFileInputKey((key) => key + 1);
    }
  }

  return {
    format,
    accountId,
    payoutAccounts,
    file,
    fileInputKey,
    columns,
    preview,
    choices,
    page,
    setAll,
    allowCurrency,
    payout,
    generic,
    canPreview,
    headers,
    previewing,
    commit,
    chooseFormat,
    chooseAccount,
    choosePayoutAccounts,
    setAllowCurrency,
    chooseFile,
    setColumns,
    startPreview,
    updateChoices,
    setPage,
    chooseSetAll,
    commitPreview,
    cancel,
  };
}
