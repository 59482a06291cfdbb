// The columns of a generic statement file: which header holds the date, the description and the amounts.
import { useId } from "react";
import type { ColumnMapping as Mapping } from "../../api/imports";
import type { AmountMode } from "../../lib/imports";
import { fieldClass } from "../classes";

interface Props {
  headers: readonly string[];
  mapping: Mapping;
  mode: AmountMode;
  onMapping: (mapping: Mapping) => void;
  onMode: (mode: AmountMode) => void;
}

export function ColumnMapping({ headers, mapping, mode, onMapping, onMode }: Props) {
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
      <div className="grid grid-cols-2 gap-4">
        {column("Date", "date_col")}
        {column("Description", "desc_col")}
      </div>
      <div className="my-4 flex gap-6 text-sm" role="radiogroup" aria-label="Amount columns">
        <ModeChoice name={modeName} label="Single column" chosen={mode === "single"} onChoose={() => onMode("single")} />
        <ModeChoice name={modeName} label="Debit / Credit" chosen={mode === "debitCredit"} onChoose={() => onMode("debitCredit")} />
      </div>
      <div className="grid grid-cols-2 gap-4">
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
