// Importing a statement file: choose the format, account and file, review the previewed rows, commit them.
import { useCallback, useId, useMemo, useState, type ReactNode } from "react";
import { useNavigate } from "react-router";
import { useMutation, useQuery } from "@tanstack/react-query";
import { accountsQuery, isPostable, type Account } from "../api/accounts";
import {
  getImportHeaders,
  previewImport,
  useCommitImport,
  type ColumnMapping as Mapping,
  type ImportPreviewRow,
  type ImportPreviewResponse,
  type PreviewRequest,
  type StatementFormat,
} from "../api/imports";
import { AccountSelect } from "../components/AccountSelect";
import { fieldClass, plainButton, primaryButton } from "../components/classes";
import { ErrorMessage } from "../components/ErrorMessage";
import { ColumnMapping } from "../components/import/ColumnMapping";
import { PayoutSummary } from "../components/import/PayoutSummary";
import { PreviewTable } from "../components/import/PreviewTable";
import { PageHeading } from "../components/PageHeading";
import { PageSteps } from "../components/Pager";
import {
  commitRows,
  importCounts,
  initialAmountMode,
  initialChoices,
  leavesUncategorized,
  mappedColumns,
  pageBounds,
  pageCount,
  payoutCategory,
  payoutSummary,
  suggestedCategory,
  withAutoSplitDismissed,
  withCategories,
  withCategory,
  withIncluded,
  type AmountMode,
  type CategoryOf,
  type PayoutAccounts,
  type RowChoices,
} from "../lib/imports";

const formats: readonly { value: StatementFormat; label: string }[] = [
  { value: "chase_checking", label: "Chase Checking" },
  { value: "chase_credit", label: "Chase Credit Card" },
  { value: "stripe_payout", label: "Stripe Payout" },
  { value: "generic", label: "Generic CSV" },
];

const defaultFileName = "import.csv";

// A generic file's header names and the user's mapping of them.
interface Columns {
  headers: string[];
  mapping: Mapping;
  mode: AmountMode;
}

// What a preview was made from, kept with its rows: the commit must hash and post against the same.
interface Preview {
  rows: ImportPreviewRow[];
  format: StatementFormat;
  accountId: number;
  fileName: string;
}

function ofType(accounts: readonly Account[], type: Account["account_type"]): Account[] {
  return accounts.filter((account) => account.account_type === type);
}

export function ImportPage() {
  const navigate = useNavigate();
  const accounts = useQuery(accountsQuery());
  const postable = useMemo(() => (accounts.data ?? []).filter(isPostable), [accounts.data]);

  const [format, setFormat] = useState<StatementFormat>("chase_checking");
  const [accountId, setAccountId] = useState(0);
  const [payoutAccounts, setPayoutAccounts] = useState<PayoutAccounts>({ revenue: 0, returns: 0 });
  const [feeAccountId, setFeeAccountId] = useState(0);
  const [file, setFile] = useState<File | null>(null);
  // Changing it empties the file chooser, so choosing the same file again is noticed.
  const [fileInputKey, setFileInputKey] = useState(0);
  const [columns, setColumns] = useState<Columns | null>(null);
  const [preview, setPreview] = useState<Preview | null>(null);
  const [choices, setChoices] = useState<RowChoices | null>(null);
  const [page, setPage] = useState(1);
  const [setAll, setSetAll] = useState(0);

  const updateChoices = useCallback(
    (update: (current: RowChoices) => RowChoices) => setChoices((current) => (current ? update(current) : current)),
    [],
  );
  const headers = useMutation({ mutationFn: getImportHeaders });
  const previewing = useMutation({ mutationFn: previewImport });
  const commit = useCommitImport((_answer, sent) => {
    navigate(leavesUncategorized(sent.rows) ? "/categorize" : "/journal-entries");
  });

  const payout = format === "stripe_payout";
  const generic = format === "generic";
  const columnsToSend = columns ? mappedColumns(columns.mapping, columns.mode) : null;
  const canPreview = file !== null && accountId !== 0 && !previewing.isPending && (!generic || columnsToSend !== null);

  // A reset mutation no longer reports, so an answer still on its way cannot bring a dropped preview back.
  function dropPreview() {
    previewing.reset();
    commit.reset();
    setPreview(null);
    setChoices(null);
  }

  function loadHeaders(chosen: File) {
    setColumns(null);
    headers.mutate(chosen, {
      onSuccess: (answer) => setColumns({ ...answer, mode: initialAmountMode(answer.mapping) }),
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
    const request: PreviewRequest = { file, format, accountId, columns: generic ? (columnsToSend ?? {}) : undefined };
    const made = { format, accountId, fileName: file.name || defaultFileName };
    const categories = categoryOf(format, payoutAccounts);
    previewing.mutate(request, {
      onSuccess: ({ rows }: ImportPreviewResponse) => {
        setPreview({ rows, ...made });
        setChoices(initialChoices(rows, categories));
        setPage(1);
      },
    });
  }

  // Revenue and returns decide the payout rows' categories, so a change while previewing applies to them.
  function choosePayoutAccounts(next: PayoutAccounts) {
    setPayoutAccounts(next);
    if (preview && choices) setChoices(withCategories(choices, preview.rows, categoryOf(preview.format, next)));
  }

  function cancel() {
    dropPreview();
    if (generic) {
      forgetHeaders();
      setFile(null);
      setFileInputKey((key) => key + 1);
    }
  }

  return (
    <div>
      <PageHeading>Import Transactions</PageHeading>
      <div className="mb-6 grid max-w-2xl grid-cols-2 gap-4">
        <Field label="Format">
          {(id) => (
            <select id={id} value={format} onChange={(e) => chooseFormat(e.target.value as StatementFormat)} className={fieldClass}>
              {formats.map((f) => (
                <option key={f.value} value={f.value}>
                  {f.label}
                </option>
              ))}
            </select>
          )}
        </Field>
        <Field label={payout ? "Stripe Account" : "Bank/CC Account"}>
          {(id) => (
            <AccountSelect
              id={id}
              accounts={postable}
              value={accountId}
              onChange={(next) => {
                setAccountId(next);
                dropPreview();
              }}
              className={fieldClass}
            />
          )}
        </Field>
        {payout && (
          <>
            <PayoutAccountField
              label="Revenue Account"
              accounts={ofType(postable, "income")}
              value={payoutAccounts.revenue}
              onChange={(revenue) => choosePayoutAccounts({ ...payoutAccounts, revenue })}
            />
            <PayoutAccountField
              label="Returns & Allowances"
              accounts={ofType(postable, "income")}
              value={payoutAccounts.returns}
              onChange={(returns) => choosePayoutAccounts({ ...payoutAccounts, returns })}
            />
            <PayoutAccountField
              label="Stripe Fees Account"
              accounts={ofType(postable, "expense")}
              value={feeAccountId}
              onChange={setFeeAccountId}
            />
          </>
        )}
        <FileChooser key={fileInputKey} file={file} onChoose={chooseFile} />
      </div>

      {headers.isPending && <p className="mb-4 text-sm text-stone-500">Reading columns...</p>}
      <ErrorMessage message={(accounts.error ?? headers.error ?? previewing.error)?.message} className="mb-4" />

      {generic && columns && !preview && (
        <div className="mb-4">
          <ColumnMapping
            headers={columns.headers}
            mapping={columns.mapping}
            mode={columns.mode}
            onMapping={(mapping) => setColumns({ ...columns, mapping })}
            onMode={(mode) => setColumns({ ...columns, mode })}
          />
        </div>
      )}

      {!preview && (!generic || columns) && (
        <button type="button" disabled={!canPreview} onClick={startPreview} className={primaryButton}>
          {previewing.isPending ? "Parsing..." : "Preview"}
        </button>
      )}

      {preview && choices && (
        <Review
          preview={preview}
          choices={choices}
          onChoices={updateChoices}
          page={Math.min(page, pageCount(preview.rows.length))}
          onPage={setPage}
          categories={postable}
          setAll={setAll}
          onSetAll={(accountIdForAll) => {
            setSetAll(accountIdForAll);
            setChoices(withCategories(choices, preview.rows, () => accountIdForAll));
          }}
          committing={commit.isPending}
          commitError={commit.error?.message}
          onCommit={() =>
            commit.mutate({
              format: preview.format,
              account_id: preview.accountId,
              filename: preview.fileName,
              fee_account_id: preview.format === "stripe_payout" && feeAccountId !== 0 ? feeAccountId : undefined,
              rows: commitRows(preview.rows, choices, preview.format === "stripe_payout"),
            })
          }
          onCancel={cancel}
        />
      )}
    </div>
  );
}

// A label above its control, pointing at it: a label around a list would be named by its options too.
function Field({ label, children }: { label: string; children: (id: string) => ReactNode }) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1 text-sm">
      <label htmlFor={id}>{label}</label>
      {children(id)}
    </div>
  );
}

// The file input hides behind a button-like label that names the chosen file.
interface PayoutAccountProps {
  label: string;
  accounts: readonly Account[];
  value: number;
  onChange: (accountId: number) => void;
}

// One of the accounts a payout's rows are posted to; left empty, those rows are categorized later.
function PayoutAccountField({ label, accounts, value, onChange }: PayoutAccountProps) {
  return (
    <Field label={label}>
      {(id) => (
        <AccountSelect id={id} accounts={accounts} none="Categorize later" value={value} onChange={onChange} className={fieldClass} />
      )}
    </Field>
  );
}

function FileChooser({ file, onChoose }: { file: File | null; onChoose: (file: File | null) => void }) {
  const labelId = useId();
  return (
    <div className="flex flex-col gap-1 text-sm">
      <span id={labelId}>CSV File</span>
      <label className={`${plainButton} cursor-pointer truncate has-focus-visible:ring-2 has-focus-visible:ring-orange-500`}>
        <input
          type="file"
          accept=".csv"
          aria-labelledby={labelId}
          className="sr-only"
          onChange={(e) => onChoose(e.target.files?.[0] ?? null)}
        />
        {file ? file.name : "Choose file..."}
      </label>
    </div>
  );
}

interface ReviewProps {
  preview: Preview;
  choices: RowChoices;
  onChoices: (update: (choices: RowChoices) => RowChoices) => void;
  page: number;
  onPage: (page: number) => void;
  categories: readonly Account[];
  setAll: number;
  onSetAll: (accountId: number) => void;
  committing: boolean;
  commitError: string | undefined;
  onCommit: () => void;
  onCancel: () => void;
}

function Review(props: ReviewProps) {
  const { preview, choices, onChoices, page, categories } = props;
  const { rows } = preview;
  const payout = preview.format === "stripe_payout";
  const pages = pageCount(rows.length);
  const { from, to } = pageBounds(page, rows.length);
  const setAllId = useId();
  const counts = useMemo(() => importCounts(rows, choices), [rows, choices]);
  const summary = useMemo(() => (payout ? payoutSummary(rows, choices) : null), [payout, rows, choices]);

  // Stable across renders, so the table's rows redraw only when their own choices change.
  const onInclude = useCallback(
    (index: number, include: boolean) => onChoices((c) => withIncluded(c, index, index + 1, include)),
    [onChoices],
  );
  const onCategory = useCallback((index: number, accountId: number) => onChoices((c) => withCategory(c, index, accountId)), [onChoices]);
  const onDismissSplit = useCallback((index: number) => onChoices((c) => withAutoSplitDismissed(c, index)), [onChoices]);
  const includeRange = (start: number, end: number, include: boolean) => onChoices((c) => withIncluded(c, start, end, include));

  return (
    <section className="mt-6">
      <div className="mb-3 flex flex-wrap items-center gap-2">
        <button type="button" onClick={() => includeRange(0, rows.length, true)} className={plainButton}>
          Select All
        </button>
        <button type="button" onClick={() => includeRange(0, rows.length, false)} className={plainButton}>
          Deselect All
        </button>
        {pages > 1 && (
          <>
            <button type="button" onClick={() => includeRange(from, to, true)} className={plainButton}>
              Select Page
            </button>
            <button type="button" onClick={() => includeRange(from, to, false)} className={plainButton}>
              Deselect Page
            </button>
          </>
        )}
        {!payout && (
          <span className="ml-4 flex items-center gap-2 text-sm">
            <label htmlFor={setAllId}>Set all categories to:</label>
            <AccountSelect
              id={setAllId}
              accounts={categories}
              none="Categorize later"
              value={props.setAll}
              onChange={props.onSetAll}
              className={fieldClass}
            />
          </span>
        )}
      </div>

      <p className="mb-3 text-sm text-stone-600">
        {counts.included} of {counts.rows} rows to import
        {counts.duplicates > 0 && <span className="text-amber-700"> ({counts.duplicates} duplicates)</span>}
        {counts.autoCategorized > 0 && <span className="text-green-700"> ({counts.autoCategorized} auto-categorized)</span>}
        {counts.fuzzySuggested > 0 && <span className="text-sky-700"> ({counts.fuzzySuggested} fuzzy-suggested)</span>}
      </p>

      <PreviewTable
        rows={rows}
        choices={choices}
        from={from}
        to={to}
        payout={payout}
        categories={categories}
        onIncludePage={(include) => includeRange(from, to, include)}
        onInclude={onInclude}
        onCategory={onCategory}
        onDismissSplit={onDismissSplit}
      />
      <PageSteps page={page} pages={pages} onPage={props.onPage} previous="Previous" note={`(${rows.length} rows)`} />

      {summary && <PayoutSummary summary={summary} />}

      <ErrorMessage message={props.commitError} className="my-3" />
      <div className="mt-4 flex gap-2">
        <button type="button" disabled={counts.included === 0 || props.committing} onClick={props.onCommit} className={primaryButton}>
          {props.committing ? "Importing..." : `Import ${counts.included} Transactions`}
        </button>
        <button type="button" onClick={props.onCancel} className={plainButton}>
          Cancel
        </button>
      </div>
    </section>
  );
}
