// Which statement of a bank download holding several to import.
import { useId } from "react";
import type { BankStatement } from "../../api/imports";
import { plural } from "../../lib/categorize";
import { fieldClass } from "../classes";

interface Props {
  statements: readonly BankStatement[];
  // null until the user has chosen.
  chosen: number | null;
  onChoose: (index: number) => void;
}

function statementLabel({ type, account, currency, rows }: BankStatement): string {
  const kind = type === "bank" ? "Bank account" : "Credit card";
  return `${kind} ${account} (${currency}, ${rows} ${plural(rows, "row")})`;
}

export function StatementChoice({ statements, chosen, onChoose }: Props) {
  const id = useId();
  return (
    <div className="mb-4 flex max-w-2xl flex-col gap-1 text-sm">
      <label htmlFor={id}>This file holds {statements.length} statements. Statement to import</label>
      <select id={id} value={chosen ?? ""} onChange={(e) => onChoose(Number(e.target.value))} className={fieldClass}>
        {chosen === null && (
          <option value="" disabled>
            -- Select --
          </option>
        )}
        {statements.map((statement) => (
          <option key={statement.index} value={statement.index}>
            {statementLabel(statement)}
          </option>
        ))}
      </select>
    </div>
  );
}
