// Importing a statement file: choose the format, account and file, review the previewed rows, commit them.
import { useCallback, useId, useMemo, type ReactNode } from "react";
import { useQuery } from "@tanstack/react-query";
import { accountsQuery, isPostable, type Account } from "../api/accounts";
import { importsQuery, type StatementFormat } from "../api/imports";
import { AccountSelect } from "../components/AccountSelect";
import { fieldClass, plainButton, primaryButton } from "../components/classes";
import { ErrorMessage } from "../components/ErrorMessage";
import { BalanceCheckNote } from "../components/import/BalanceCheckNote";
import { ColumnMapping } from "../components/import/ColumnMapping";
import { OpeningBalanceOffer } from "../components/import/OpeningBalanceOffer";
import { PayoutSummary } from "../components/import/PayoutSummary";
import { PreviewTable } from "../components/import/PreviewTable";
import { StatementChoice } from "../components/import/StatementChoice";
import { PageHeading } from "../components/PageHeading";
import { PageSteps } from "../components/Pager";
import { plural } from "../lib/categorize";
import {
  earliestDate,
  importAccounts,
  importCounts,
  lastUsedAccount,
  pageBounds,
  pageCount,
  payoutSummary,
  statementFormats,
  withAutoSplitDismissed,
  withCategory,
  withIncluded,
  withPaired,
  type RowChoices,
} from "../lib/imports";
import { needsDateOrder, useImportWizard, type Preview } from "./useImportWizard";

function ofType(accounts: readonly Account[], type: Account["account_type"]): Account[] {
  return accounts.filter((account) => account.account_type === type);
}

export function ImportPage() {
  const accounts = useQuery(accountsQuery());
  const postable = useMemo(() => (accounts.data ?? []).filter(isPostable), [accounts.data]);
  const importable = useMemo(() => importAccounts(accounts.data ?? []), [accounts.data]);
  const imports = useQuery(importsQuery());
  const wizard = useImportWizard((forFormat) => lastUsedAccount(imports.data ?? [], forFormat, importable));
  const { format, payout, generic, columns, preview, choices, payoutAccounts, headers, previewing, commit, statementChoice } = wizard;
  const previewAccount = postable.find((account) => account.id === preview?.accountId);

  return (
    <div>
      <PageHeading>Import Transactions</PageHeading>
      <div className="mb-6 grid max-w-2xl grid-cols-1 gap-4 @lg:grid-cols-2">
        <Field label="Format">
          {(id) => (
            <select
              id={id}
              value={format}
              onChange={(e) => wizard.chooseFormat(e.target.value as StatementFormat)}
              className={fieldClass}
            >
              {statementFormats.map((f) => (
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
              accounts={importable}
              value={wizard.accountId}
              onChange={wizard.chooseAccount}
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
              onChange={(revenue) => wizard.choosePayoutAccounts({ ...payoutAccounts, revenue })}
            />
            <PayoutAccountField
              label="Returns & Allowances"
              accounts={ofType(postable, "income")}
              value={payoutAccounts.returns}
              onChange={(returns) => wizard.choosePayoutAccounts({ ...payoutAccounts, returns })}
            />
            <PayoutAccountField
              label="Stripe Fees Account"
              accounts={ofType(postable, "expense")}
              value={payoutAccounts.fee}
              onChange={(fee) => wizard.choosePayoutAccounts({ ...payoutAccounts, fee })}
            />
          </>
        )}
        <FileChooser key={wizard.fileInputKey} file={wizard.file} onChoose={wizard.chooseFile} />
      </div>

      {headers.isPending && <p className="mb-4 text-sm text-stone-500">Reading columns...</p>}
      <ErrorMessage message={(accounts.error ?? headers.error ?? previewing.error)?.message} className="mb-4" />

      {generic && columns && (
        <div className="mb-4">
          {columns.remembered && (
            <p role="status" className="mb-2 text-sm text-green-700">
              Mapping remembered from your last import of this layout
            </p>
          )}
          <ColumnMapping
            headers={columns.headers}
            mapping={columns.mapping}
            mode={columns.mode}
            dateFormat={columns.dateFormat}
            askDateOrder={needsDateOrder(columns)}
            onMapping={(mapping) => wizard.changeColumns({ ...columns, mapping })}
            onMode={(mode) => wizard.changeColumns({ ...columns, mode })}
            onDateFormat={(dateFormat) => wizard.changeColumns({ ...columns, dateFormat })}
          />
        </div>
      )}

      {statementChoice && statementChoice.statements.length > 1 && (
        <StatementChoice statements={statementChoice.statements} chosen={statementChoice.chosen} onChoose={wizard.chooseStatement} />
      )}

      {!preview && !statementChoice && (!generic || columns) && (
        <button type="button" disabled={!wizard.canPreview} onClick={wizard.startPreview} className={primaryButton}>
          {previewing.isPending ? "Parsing..." : "Preview"}
        </button>
      )}

      {preview?.statementBalance !== undefined && preview.statementDate && previewAccount && (
        <BalanceCheckNote
          account={previewAccount}
          statementBalance={preview.statementBalance}
          statementDate={preview.statementDate}
          rows={preview.rows}
        />
      )}

      {preview?.openingBalance && previewAccount && preview.rows.length > 0 && (
        <OpeningBalanceOffer account={previewAccount} openingBalance={preview.openingBalance} firstDate={earliestDate(preview.rows)} />
      )}

      {preview && choices && (
        <Review
          preview={preview}
          choices={choices}
          onChoices={wizard.updateChoices}
          page={Math.min(wizard.page, pageCount(preview.rows.length))}
          onPage={wizard.setPage}
          categories={postable}
          setAll={wizard.setAll}
          onSetAll={wizard.chooseSetAll}
          allowCurrency={wizard.allowCurrency}
          onAllowCurrency={wizard.setAllowCurrency}
          committing={commit.isPending}
          commitError={commit.error?.message}
          onCommit={wizard.commitPreview}
          onCancel={wizard.cancel}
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
      <span id={labelId}>Statement File</span>
      <label className={`${plainButton} cursor-pointer truncate has-focus-visible:ring-2 has-focus-visible:ring-orange-500`}>
        <input
          type="file"
          accept=".csv,.ofx,.qfx,.qbo"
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
  allowCurrency: boolean;
  onAllowCurrency: (allow: boolean) => void;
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
  const onPair = useCallback((index: number, pair: boolean) => onChoices((c) => withPaired(c, index, pair)), [onChoices]);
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
          <span className="flex max-w-full flex-wrap items-center gap-2 text-sm @lg:ml-4">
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
        {counts.zero > 0 && <span className="text-stone-500"> ({counts.zero} of zero amount, left out)</span>}
        {counts.warnings > 0 && (
          <span className="text-amber-700">
            {" "}
            ({counts.warnings} {plural(counts.warnings, "amount")} to check)
          </span>
        )}
        {counts.autoCategorized > 0 && <span className="text-green-700"> ({counts.autoCategorized} auto-categorized)</span>}
        {counts.fuzzySuggested > 0 && <span className="text-sky-700"> ({counts.fuzzySuggested} fuzzy-suggested)</span>}
        {counts.transfers > 0 && (
          <span className="text-teal-700">
            {" "}
            ({counts.transfers} {plural(counts.transfers, "transfer")} paired)
          </span>
        )}
        {counts.recordedTransfers > 0 && (
          <span className="text-amber-700">
            {" "}
            ({counts.recordedTransfers} {plural(counts.recordedTransfers, "transfer")} already recorded)
          </span>
        )}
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
        onPair={onPair}
      />
      <PageSteps page={page} pages={pages} onPage={props.onPage} previous="Previous" note={`(${rows.length} rows)`} />

      {summary && <PayoutSummary summary={summary} />}

      {preview.currencyWarning && (
        <div role="alert" className="my-3 rounded border border-amber-300 bg-amber-50 p-3 text-sm text-amber-900">
          <p>{preview.currencyWarning}</p>
          <label className="mt-2 flex items-center gap-2">
            <input type="checkbox" checked={props.allowCurrency} onChange={(e) => props.onAllowCurrency(e.target.checked)} />
            Import these amounts as US dollars anyway
          </label>
        </div>
      )}

      <ErrorMessage message={props.commitError} className="my-3" />
      <div className="mt-4 flex gap-2">
        <button
          type="button"
          disabled={counts.included === 0 || props.committing || (preview.currencyWarning !== undefined && !props.allowCurrency)}
          onClick={props.onCommit}
          className={primaryButton}
        >
          {props.committing ? "Importing..." : `Import ${counts.included} Transactions`}
        </button>
        <button type="button" onClick={props.onCancel} className={plainButton}>
          Cancel
        </button>
      </div>
    </section>
  );
}
