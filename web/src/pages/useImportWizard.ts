// The import screen's state: what a preview is made from, the preview with the user's row choices,
// and the steps between them (a changed format, account or file drops the preview).
import { useCallback, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { useQueryClient } from "@tanstack/react-query";
import {
  undoImport,
  undoImportStale,
  useCommitImport,
  useImportHeaders,
  usePreviewImport,
  type BankStatement,
  type ColumnMapping,
  type CommitMapping,
  type DateFormat,
  type Import,
  type ImportCommitRequest,
  type ImportHeadersResponse,
  type ImportPreviewResponse,
  type ImportPreviewRow,
  type PreviewRequest,
  type StatementFormat,
} from "../api/imports";
import { invalidateKeys } from "../api/query-client";
import { useNotify } from "../components/Notices";
import { detectFormat, detectionBytes } from "../lib/importFormat";
import {
  commitMapping,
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
import { undoneText } from "../lib/importHistory";
import { importedText } from "../lib/notices";

const defaultFileName = "import.csv";

// A generic file's header names and the user's mapping of them, with the order its dates are read in.
export interface Columns {
  headers: string[];
  mapping: ColumnMapping;
  mode: AmountMode;
  dateFormat: DateFormat;
  // The file's dates read either month first or day first: the user must choose before amounts are shown.
  dateOrderAmbiguous: boolean;
  // The mapping and account came from the last commit of a file with the same header row.
  remembered: boolean;
}

// What a preview was made from, kept with its rows: the commit must hash and post against the same.
export interface Preview {
  rows: ImportPreviewRow[];
  format: StatementFormat;
  accountId: number;
  fileName: string;
  // Present when rows are in another currency: the user must accept it before committing.
  currencyWarning?: string;
  // Generic files: the columns previewed with, remembered by the commit.
  mapping?: CommitMapping;
  // Bank downloads: the bank's closing balance (raw cents) and its date, when the file gives them.
  statementBalance?: number;
  statementDate?: string;
  // The account's balance before the file's first row (raw cents), when every row carries a running balance.
  openingBalance?: number;
}

// A bank download's statements, and which one the preview shows; null until the user has chosen among several.
export interface StatementChoice {
  statements: BankStatement[];
  chosen: number | null;
}

function columnsOf(answer: ImportHeadersResponse): Columns {
  const saved = answer.saved_mapping;
  const mapping: ColumnMapping = saved
    ? {
        date_col: saved.date_col,
        desc_col: saved.desc_col,
        amount_col: saved.amount_col,
        debit_col: saved.debit_col,
        credit_col: saved.credit_col,
      }
    : answer.mapping;
  return {
    headers: answer.headers,
    mapping,
    mode: initialAmountMode(mapping),
    dateFormat: saved?.date_format ?? "auto",
    dateOrderAmbiguous: answer.date_order_ambiguous,
    remembered: saved !== null,
  };
}

// The first bytes of a file, enough to tell its format.
function fileHead(file: File): Promise<string> {
  return file.slice(0, detectionBytes).text();
}

// Whether the user must still choose how the file's dates are read.
export function needsDateOrder(columns: Columns | null): boolean {
  return columns !== null && columns.dateOrderAmbiguous && columns.dateFormat === "auto";
}

// Confirms a commit with what it did, offering to undo it; the notice outlives the import screen.
function useImportNotice() {
  const notify = useNotify();
  const queryClient = useQueryClient();
  return (answer: Import, sent: ImportCommitRequest, previewRows: readonly ImportPreviewRow[]) => {
    const undo = async () => {
      const undone = await undoImport(answer.id);
      notify.success(undoneText(answer.filename, undone.entries_deleted));
      await invalidateKeys(queryClient, undoImportStale);
    };
    notify.success(importedText(answer, previewRows, sent.rows), { action: { label: "Undo", run: undo } });
  };
}

// `defaultAccountOf` names the account a format's statements start on (0 for none) until the user chooses one.
export function useImportWizard(defaultAccountOf: (format: StatementFormat) => number) {
  const navigate = useNavigate();
  const [format, setFormat] = useState<StatementFormat>("chase_checking");
  // The account the user (or a remembered mapping) chose; 0 leaves the format's default.
  const [chosenAccount, setChosenAccount] = useState(0);
  const accountId = chosenAccount || defaultAccountOf(format);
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
  const [statementChoice, setStatementChoice] = useState<StatementChoice | null>(null);
  // Reading a chosen file's first bytes; the file's format is not known until then.
  const [detecting, setDetecting] = useState(false);
  // The file last chosen: a slower read of an earlier one must not set the format.
  const chosenFile = useRef<File | null>(null);

  const updateChoices = useCallback(
    (update: (current: RowChoices) => RowChoices) => setChoices((current) => (current ? update(current) : current)),
    [],
  );
  const headers = useImportHeaders();
  const previewing = usePreviewImport();
  const announceImport = useImportNotice();
  const commit = useCommitImport((answer, sent) => {
    announceImport(answer, sent, preview?.rows ?? []);
    navigate(leavesUncategorized(sent.rows) ? "/categorize" : "/journal-entries");
  });

  const payout = format === "stripe_payout";
  const generic = format === "generic";
  const columnsToSend = columns ? mappedColumns(columns.mapping, columns.mode) : null;
  const canPreview =
    file !== null &&
    accountId !== 0 &&
    !detecting &&
    !previewing.isPending &&
    (!generic || (columnsToSend !== null && !needsDateOrder(columns)));

  // A reset mutation no longer reports, so an answer still on its way cannot bring a dropped preview back.
  function dropPreview() {
    previewing.reset();
    commit.reset();
    setPreview(null);
    setChoices(null);
    setAllowCurrency(false);
    setStatementChoice(null);
  }

  // A remembered mapping brings the account it was imported to.
  function loadHeaders(chosen: File) {
    setColumns(null);
    headers.mutate(chosen, {
      onSuccess: (answer) => {
        setColumns(columnsOf(answer));
        if (answer.saved_mapping) setChosenAccount(answer.saved_mapping.account_id);
      },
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
    setChosenAccount(next);
    dropPreview();
  }

  // The file's content picks the format; the user may still choose another afterwards.
  function chooseFile(chosen: File | null) {
    chosenFile.current = chosen;
    setFile(chosen);
    dropPreview();
    forgetHeaders();
    if (!chosen) {
      setDetecting(false);
      return;
    }
    setDetecting(true);
    void fileHead(chosen)
      .catch(() => "")
      .then((head) => {
        if (chosenFile.current !== chosen) return;
        setDetecting(false);
        const detected = detectFormat(head);
        setFormat(detected);
        if (detected === "generic") loadHeaders(chosen);
      });
  }

  function categoryOf(forFormat: StatementFormat, accountsForPayout: PayoutAccounts): CategoryOf {
    return forFormat === "stripe_payout" ? (row) => payoutCategory(row, accountsForPayout) : (row) => suggestedCategory(row, setAll);
  }

  // `statement` picks one of a bank download's statements; left out, the server previews the first. A generic
  // file is read with `mapped`, the columns as the user has just mapped them.
  function previewFile(statement?: number, mapped: Columns | null = columns) {
    if (!file) return;
    const sent = mapped ? mappedColumns(mapped.mapping, mapped.mode) : null;
    const request: PreviewRequest = generic
      ? { file, format, accountId, columns: sent ?? {}, dateFormat: mapped?.dateFormat }
      : { file, format, accountId, statement };
    const mapping = generic && mapped && sent ? commitMapping(mapped.headers, sent, mapped.dateFormat) : undefined;
    const made = { format, accountId, fileName: file.name || defaultFileName, mapping };
    const categories = categoryOf(format, payoutAccounts);
    previewing.mutate(request, {
      onSuccess: (answer: ImportPreviewResponse) => {
        const { rows, date_order_ambiguous, currency_warning, statements = [] } = answer;
        // Amounts dated in a guessed order are not shown: the user chooses the order first.
        if (generic && mapped && date_order_ambiguous && mapped.dateFormat === "auto") {
          setColumns({ ...mapped, dateOrderAmbiguous: true });
          setPreview(null);
          setChoices(null);
          return;
        }
        // Rows of a statement the user did not pick are not shown: the user picks one first.
        const chosen = statement ?? (statements.length > 1 ? null : 0);
        setStatementChoice(statements.length > 0 ? { statements, chosen } : null);
        if (chosen === null) return;
        setPreview({
          rows,
          ...made,
          currencyWarning: currency_warning,
          statementBalance: answer.statement_balance,
          statementDate: answer.statement_date,
          openingBalance: answer.opening_balance,
        });
        setChoices(initialChoices(rows, categories, format === "stripe_payout"));
        setPage(1);
      },
    });
  }

  function startPreview() {
    previewFile();
  }

  // The mapping stays editable beside its preview: a change shown there is read again at once.
  function changeColumns(next: Columns) {
    setColumns(next);
    const complete = mappedColumns(next.mapping, next.mode) !== null && !needsDateOrder(next);
    if (preview && complete) previewFile(undefined, next);
    else if (preview) dropPreview();
  }

  // Another statement of the same file: its rows replace the ones shown.
  function chooseStatement(index: number) {
    previewFile(index);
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
      mapping: preview.mapping,
    });
  }

  function cancel() {
    dropPreview();
    if (generic) {
      forgetHeaders();
      chosenFile.current = null;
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
    detecting,
    statementChoice,
    headers,
    previewing,
    commit,
    chooseFormat,
    chooseAccount,
    choosePayoutAccounts,
    setAllowCurrency,
    chooseFile,
    changeColumns,
    startPreview,
    chooseStatement,
    updateChoices,
    setPage,
    chooseSetAll,
    commitPreview,
    cancel,
  };
}
