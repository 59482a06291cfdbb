// The columns of a generic statement file: which header holds the date, the description and the amounts.
import { useId } from "react";
import type { DateFormat, ColumnMapping as Mapping } from "../../api/imports";
import type { AmountMode } from "../../lib/imports";
import { fieldClass } from "../classes";

const dateFormats: readonly { value: DateFormat; label: string }[] = [
  { value: "auto", label: "As the file shows" },
  { value: "mdy", label: "Month first (MM/DD/YYYY)" },
  { value: "dmy", label: "Day first (DD/MM/YYYY)" },
  { value: "ymd", label: "Year first (YYYY/MM/DD)" },
];

interface Props {
  headers: readonly string[];
  mapping: Mapping;
  mode: AmountMode;
  dateFormat: DateFormat;
  // The file's dates fit both orders: the user must choose one.
  askDateOrder: boolean;
  onMapping: (mapping: Mapping) => void;
  onMode: (mode: AmountMode) => void;
  onDateFormat: (dateFormat: DateFormat) => void;
}

export function ColumnMapping({ headers, mapping, mode, dateFormat, askDateOrder, onMapping, onMode, onDateFormat }: Props) {
  const dateOrderId = useId();
  const headingId = useId();
  const modeName = useId();
  const column = (label: string, field: keyof Mapping) => (
    <HeaderChoice
      label={label}
      headers={headers}
      value={mapping[field]}
      onChange={(header) => onMapping({ ...mapping, [field]: header })}
    />
  );

  return (
    <section className="max-w-2xl rounded border border-stone-200 bg-white p-4" aria-labelledby={headingId}>
      <h2 id={headingId} className="font-semibold">
        Map Columns
      </h2>
      <p className="mb-4 text-sm text-stone-500">Match your CSV columns to the required fields. We auto-detected what we could.</p>
      <div className="grid grid-cols-1 gap-4 @lg:grid-cols-2">
        {column("Date", "date_col")}
        {column("Description", "desc_col")}
        <div className="flex flex-col gap-1 text-sm">
          <label htmlFor={dateOrderId}>Date order</label>
          <select
            id={dateOrderId}
            value={dateFormat}
            onChange={(e) => onDateFormat(e.target.value as DateFormat)}
            aria-invalid={askDateOrder}
            className={fieldClass}
          >
            {dateFormats.map((f) => (
              <option key={f.value} value={f.value}>
                {f.label}
              </option>
            ))}
          </select>
        </div>
      </div>
      {askDateOrder && (
        <p role="alert" className="mt-3 rounded border border-amber-300 bg-amber-50 p-2 text-sm text-amber-900">
          The dates in this file read both month first and day first (07/12 could be July 12 or December 7). Choose the date order before
          the amounts are shown.
        </p>
      )}
      <div className="my-4 flex flex-wrap gap-x-6 gap-y-2 text-sm" role="radiogroup" aria-label="Amount columns">
        <ModeChoice name={modeName} label="Single column" chosen={mode === "single"} onChoose={() => onMode("single")} />
        <ModeChoice name={modeName} label="Debit / Credit" chosen={mode === "debitCredit"} onChoose={() => onMode("debitCredit")} />
      </div>
      <div className="grid grid-cols-1 gap-4 @lg:grid-cols-2">
        {mode === "single" ? (
          column("Amount", "amount_col")
        ) : (
          <>
            {column("Debit (money out)", "debit_col")}
            {column("Credit (money in)", "credit_col")}
          </>
        )}
      </div>
    </section>
  );
}

function HeaderChoice(props: { label: string; headers: readonly string[]; value: string; onChange: (header: string) => void }) {
  const id = useId();
  return (
    // Beside the choice, not around it: a label around a list would be named by its options too.
    <div className="flex flex-col gap-1 text-sm">
      <label htmlFor={id}>{props.label}</label>
      <select id={id} value={props.value} onChange={(e) => props.onChange(e.target.value)} className={fieldClass}>
        <option value="">-- Select --</option>
        {props.headers.map((header, i) => (
          // Headers may repeat; the index keeps the keys apart.
          <option key={`${i}:${header}`} value={header}>
            {header}
          </option>
        ))}
      </select>
    </div>
  );
}

function ModeChoice(props: { name: string; label: string; chosen: boolean; onChoose: () => void }) {
  const { name, label, chosen, onChoose } = props;
  return (
    <label className="flex items-center gap-2">
      <input type="radio" name={name} checked={chosen} onChange={onChoose} />
      {label}
    </label>
  );
}
