// A financial statement on screen: its sections as tables and its result lines between them.
import type { ReactNode } from "react";
import { Link } from "react-router";
import type { Statement, StatementLine, StatementRow, StatementSection } from "../lib/statements";
import { Money } from "./Money";

// Where an account's row leads; rows of no account stay plain text.
type RowLink = (accountId: number) => string;

export function StatementView({ statement, linkOf }: { statement: Statement; linkOf: RowLink }) {
  return (
    <div className="max-w-3xl rounded-lg border border-stone-200 bg-white p-6">
      <p className="mb-4 text-sm text-stone-500">{statement.period}</p>
      {statement.parts.map((part) =>
        part.kind === "section" ? (
          <SectionTable key={part.title} section={part} linkOf={linkOf} />
        ) : (
          <ResultLine key={part.label} line={part} />
        ),
      )}
    </div>
  );
}

function SectionTable({ section, linkOf }: { section: StatementSection; linkOf: RowLink }) {
  return (
    <table className="mb-6 w-full text-sm">
      <thead>
        <tr className="border-b border-stone-300 text-left">
          <th colSpan={3} className="pb-1 text-base font-semibold">
            {section.title}
          </th>
        </tr>
      </thead>
      <tbody>
        {section.rows.map((row) => (
          <AccountRow key={row.accountId ?? row.name} row={row} linkOf={linkOf} />
        ))}
      </tbody>
      <tfoot>
        <tr className="border-t border-stone-300 bg-stone-100 font-semibold">
          <td className="py-1.5 pl-2" colSpan={2}>
            {section.totalLabel}
          </td>
          <td className="py-1.5 pr-2 text-right tabular-nums">
            <Money cents={section.total} />
          </td>
        </tr>
      </tfoot>
    </table>
  );
}

function AccountRow({ row, linkOf }: { row: StatementRow; linkOf: RowLink }) {
  const cell = (content: ReactNode) =>
    row.accountId === null ? (
      content
    ) : (
      <Link to={linkOf(row.accountId)} className="hover:text-orange-700 hover:underline">
        {content}
      </Link>
    );
  return (
    <tr className="border-b border-stone-100">
      <td className="w-20 py-1 pl-2 text-stone-500 tabular-nums">{cell(row.code)}</td>
      <td className="py-1">{cell(row.name)}</td>
      <td className="py-1 pr-2 text-right tabular-nums">{cell(<Money cents={row.amount} />)}</td>
    </tr>
  );
}

function ResultLine({ line }: { line: StatementLine }) {
  const major = line.size >= 12;
  return (
    <div className={`mb-6 flex justify-between border-y-2 border-stone-300 px-2 py-2 font-semibold ${major ? "text-lg" : "text-base"}`}>
      <span>{line.label}</span>
      <span className="tabular-nums">
        <Money cents={line.amount} />
      </span>
    </div>
  );
}
