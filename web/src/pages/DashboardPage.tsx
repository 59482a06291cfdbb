// The dashboard: figures, charts and quick actions of the open book.
import { ArrowDown, ArrowRight, ArrowUp, FilePlus, ListChecks, Upload } from "lucide-react";
import { lazy, Suspense, useState } from "react";
import { Link } from "react-router";
import { useQuery } from "@tanstack/react-query";
import {
  dashboardQuery,
  type AccountSparkline,
  type CashAccount,
  type DashboardData,
  type DeltaCard,
  type ExpenseCategory,
} from "../api/reports";
import { IncomeExpenseChart } from "../components/charts/IncomeExpenseChart";
import { NetCashFlowChart } from "../components/charts/NetCashFlowChart";
import { Sparkline } from "../components/charts/Sparkline";
import { Money } from "../components/Money";
import { PageHeading } from "../components/PageHeading";
import { Panel } from "../components/Panel";
import { useShowGettingStarted } from "../components/useShowGettingStarted";
import { StatCard } from "../components/StatCard";
import { monthName } from "../lib/chart";
import { hasActivity, lastCompleteMonthChanges, percentText, toneOf, trendOf, typeTotals, type Tone } from "../lib/dashboard";

function ledgerPath(accountId: number): string {
  return `/accounts/${accountId}/ledger`;
}

// Loaded only for a book that shows it.
const GetStarted = lazy(async () => ({ default: (await import("../components/GetStarted")).GetStarted }));

export function DashboardPage() {
  const dashboard = useQuery(dashboardQuery());
  const [openingsPosted, setOpeningsPosted] = useState(false);
  const showGetStarted = useShowGettingStarted(openingsPosted);

  return (
    <div className="space-y-6">
      <PageHeading>Dashboard</PageHeading>
      {showGetStarted && (
        <Suspense fallback={null}>
          <GetStarted onPosted={() => setOpeningsPosted(true)} />
        </Suspense>
      )}
      <div className="grid grid-cols-2 gap-4 lg:grid-cols-5">
        {typeTotals(dashboard.data?.type_balances).map((t) => (
          <StatCard key={t.label} label={t.label} cents={t.total} />
        ))}
      </div>
      {dashboard.isPending ? (
        <p className="text-sm text-stone-500">Loading analytics...</p>
      ) : dashboard.isError ? (
        <p className="text-sm text-red-600">{dashboard.error.message}</p>
      ) : (
        hasActivity(dashboard.data.months) && <Analytics data={dashboard.data} />
      )}
      <div className="grid gap-6 lg:grid-cols-2">
        <QuickActions />
        <BankAccounts accounts={dashboard.data?.cash_accounts ?? []} />
      </div>
    </div>
  );
}

function Analytics({ data }: { data: DashboardData }) {
  const changes = lastCompleteMonthChanges(data.months);
  const versus = changes ? `${monthName(changes.month)} vs ${monthName(changes.previousMonth)}` : "";
  return (
    <>
      {changes && (
        <div className="grid gap-4 md:grid-cols-3">
          <ChangeCard label="Revenue" card={changes.revenue} versus={versus} risingIsBad={false} />
          <ChangeCard label="Expenses" card={changes.expenses} versus={versus} risingIsBad />
          <ChangeCard label="Net Income" card={changes.netIncome} versus={versus} risingIsBad={false} />
        </div>
      )}
      <div className="grid gap-6 xl:grid-cols-2">
        <Panel title="Income vs Expenses">
          <IncomeExpenseChart months={data.months} />
        </Panel>
        <Panel title="Net Cash Flow">
          <NetCashFlowChart months={data.months} />
        </Panel>
      </div>
      <div className="grid gap-6 lg:grid-cols-2">
        <TopExpenses categories={data.top_expenses ?? []} />
        <TopAccounts sparklines={data.sparklines ?? []} />
      </div>
    </>
  );
}

const toneClass: Record<Tone, string> = {
  good: "text-emerald-600",
  bad: "text-red-600",
  neutral: "text-stone-400",
};

const trendIcon = { up: ArrowUp, down: ArrowDown, flat: ArrowRight } as const;

// `versus` names the two months compared, "Nov vs Oct".
function ChangeCard({ label, card, versus, risingIsBad }: { label: string; card: DeltaCard; versus: string; risingIsBad: boolean }) {
  const trend = trendOf(card);
  const Icon = trendIcon[trend];
  return (
    <StatCard label={label} cents={card.current_month}>
      <div className={`mt-1 flex items-center gap-1 text-sm ${toneClass[toneOf(trend, risingIsBad)]}`}>
        <Icon className="size-4" aria-label={trend} />
        <span>{percentText(card.delta_pct)}</span>
        <span className="text-stone-500">{versus}</span>
      </div>
    </StatCard>
  );
}

function TopExpenses({ categories }: { categories: readonly ExpenseCategory[] }) {
  const largest = Math.max(1, ...categories.map((c) => c.total));
  return (
    <Panel title="Top Expense Categories">
      {categories.length === 0 ? (
        <p className="text-sm text-stone-500">No expense data yet</p>
      ) : (
        <ul className="space-y-3">
          {categories.map((c) => (
            <li key={c.account_id} className="text-sm">
              <div className="flex justify-between">
                <span>{c.name}</span>
                <span className="tabular-nums">
                  <Money cents={c.total} />
                </span>
              </div>
              <div className="mt-1 h-2 rounded bg-stone-100">
                <div className="h-2 rounded bg-rose-400" style={{ width: `${(c.total / largest) * 100}%` }} />
              </div>
            </li>
          ))}
        </ul>
      )}
    </Panel>
  );
}

function TopAccounts({ sparklines }: { sparklines: readonly AccountSparkline[] }) {
  return (
    <Panel title="Top Accounts">
      {sparklines.length === 0 ? (
        <p className="text-sm text-stone-500">No account data yet</p>
      ) : (
        <ul className="divide-y divide-stone-100">
          {sparklines.map((s) => (
            <li key={s.account_id} className="flex items-center gap-4 py-2 text-sm">
              <Link to={ledgerPath(s.account_id)} className="flex-1 truncate hover:text-orange-700 hover:underline">
                {s.name}
              </Link>
              <Sparkline points={s.points} className={s.account_type === "liability" ? "stroke-red-600" : "stroke-blue-600"} />
              <span className="w-28 text-right tabular-nums">
                <Money cents={s.balance} />
              </span>
            </li>
          ))}
        </ul>
      )}
    </Panel>
  );
}

const quickActions = [
  { label: "New Journal Entry", path: "/journal-entries/new", icon: FilePlus },
  { label: "Import Transactions", path: "/import", icon: Upload },
  { label: "Reconcile Account", path: "/reconcile", icon: ListChecks },
];

function QuickActions() {
  return (
    <Panel title="Quick Actions">
      <div className="flex flex-wrap gap-3">
        {quickActions.map(({ label, path, icon: Icon }) => (
          <Link
            key={path}
            to={path}
            className="flex items-center gap-2 rounded border border-stone-300 px-3 py-2 text-sm hover:border-orange-500 hover:text-orange-700"
          >
            <Icon className="size-4" aria-hidden />
            {label}
          </Link>
        ))}
      </div>
    </Panel>
  );
}

function BankAccounts({ accounts }: { accounts: readonly CashAccount[] }) {
  return (
    <Panel title="Bank Accounts">
      <ul className="divide-y divide-stone-100">
        {accounts.map((a) => (
          <li key={a.account_id} className="flex justify-between py-2 text-sm">
            <Link to={ledgerPath(a.account_id)} className="hover:text-orange-700 hover:underline">
              {a.name}
            </Link>
            <span className="tabular-nums">
              <Money cents={a.balance} />
            </span>
          </li>
        ))}
      </ul>
    </Panel>
  );
}
