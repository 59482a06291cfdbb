// The projected cash balance and the recurring transactions behind it.
import { useState, type ReactNode } from "react";
import { useQuery } from "@tanstack/react-query";
import { forecastQuery, type ForecastData, type RecurringTransaction } from "../api/forecast";
import { ProjectionChart } from "../components/charts/ProjectionChart";
import { Money } from "../components/Money";
import { PageHeading } from "../components/PageHeading";
import { Panel } from "../components/Panel";
import { StatCard } from "../components/StatCard";
import { shortDate } from "../lib/chart";
import { todayText } from "../lib/dates";
import { confidenceBand, dateOfBalance, frequencyLabel, splitRecurring, upcoming, type ConfidenceBand } from "../lib/forecast";

const horizons = [30, 60, 90, 180, 365];
const defaultHorizon = 90;

export function ForecastPage() {
  const [days, setDays] = useState(defaultHorizon);
  const forecast = useQuery(forecastQuery(days));

  return (
    <div className="space-y-6">
      <div className="flex items-start justify-between">
        <PageHeading>Cash Flow Forecast</PageHeading>
        <div className="flex overflow-hidden rounded border border-stone-300 text-sm" role="group" aria-label="Horizon">
          {horizons.map((h) => (
            <button
              key={h}
              type="button"
              aria-pressed={h === days}
              onClick={() => setDays(h)}
              className={`px-3 py-1.5 ${h === days ? "bg-orange-600 text-white" : "bg-white hover:bg-stone-100"}`}
            >
              {h}d
            </button>
          ))}
        </div>
      </div>
      {forecast.isPending ? (
        <p className="text-sm text-stone-500">Loading forecast...</p>
      ) : forecast.isError ? (
        <p className="text-sm text-red-600">Failed to load forecast: {forecast.error.message}</p>
      ) : (
        <ForecastView data={forecast.data} />
      )}
    </div>
  );
}

function ForecastView({ data }: { data: ForecastData }) {
  const lowDate = dateOfBalance(data.points, data.projected_low);
  const highDate = dateOfBalance(data.points, data.projected_high);
  return (
    <>
      <div className="grid grid-cols-2 gap-4 lg:grid-cols-4">
        <StatCard label="Current Balance" cents={data.current_balance} />
        <StatCard label="Projected Low" cents={data.projected_low}>
          {lowDate && <CardNote>{shortDate(lowDate)}</CardNote>}
        </StatCard>
        <StatCard label="Projected High" cents={data.projected_high}>
          {highDate && <CardNote>{shortDate(highDate)}</CardNote>}
        </StatCard>
        <StatCard label="Runway">
          {data.runway_days === null ? (
            <>
              <div className="mt-1 text-xl font-semibold text-emerald-600">Healthy</div>
              <CardNote>balance stays positive</CardNote>
            </>
          ) : (
            <>
              <div className="mt-1 text-xl font-semibold text-red-600">{data.runway_days} days</div>
              <CardNote>until balance goes negative</CardNote>
            </>
          )}
        </StatCard>
      </div>
      <Panel title={`${data.days_out}-Day Balance Projection`}>
        {data.points.length >= 2 ? (
          <ProjectionChart points={data.points} />
        ) : (
          <p className="text-sm text-stone-500">Not enough data to render chart.</p>
        )}
      </Panel>
      <RecurringTransactions recurring={data.recurring} />
    </>
  );
}

function CardNote({ children }: { children: ReactNode }) {
  return <div className="mt-1 text-sm text-stone-500">{children}</div>;
}

function RecurringTransactions({ recurring }: { recurring: RecurringTransaction[] | null }) {
  const { inflows, outflows } = splitRecurring(recurring);
  return (
    <Panel title="Recurring Transactions">
      {inflows.length === 0 && outflows.length === 0 ? (
        <p className="text-sm text-stone-500">
          No recurring transactions detected yet. As you import more transactions over time, the forecast will automatically identify
          recurring patterns and improve its predictions.
        </p>
      ) : (
        <div className="grid gap-6 lg:grid-cols-2">
          <RecurringList title="Inflows" items={inflows} emptyText="No recurring inflows detected" />
          <RecurringList title="Outflows" items={outflows} emptyText="No recurring outflows detected" />
        </div>
      )}
    </Panel>
  );
}

function RecurringList({ title, items, emptyText }: { title: string; items: RecurringTransaction[]; emptyText: string }) {
  return (
    <div>
      <h3 className="mb-2 text-sm font-semibold text-stone-700">{title}</h3>
      {items.length === 0 ? (
        <p className="text-sm text-stone-500">{emptyText}</p>
      ) : (
        <ul className="divide-y divide-stone-100">
          {items.map((item) => (
            <RecurringItem key={item.normalized_memo} item={item} />
          ))}
        </ul>
      )}
    </div>
  );
}

const bandClass: Record<ConfidenceBand, string> = {
  high: "bg-emerald-500",
  medium: "bg-amber-500",
  low: "bg-red-500",
};

function RecurringItem({ item }: { item: RecurringTransaction }) {
  const percent = Math.round(item.confidence * 100);
  const next = upcoming(item, todayText());
  return (
    <li className="py-2 text-sm">
      <div className="flex justify-between gap-4">
        <span className="truncate font-medium">{item.normalized_memo}</span>
        <span className="tabular-nums">
          <Money cents={item.avg_amount} />
        </span>
      </div>
      <div className="mt-0.5 flex justify-between gap-4 text-xs text-stone-500">
        <span>
          {frequencyLabel(item.frequency)} · {item.account_name}
        </span>
        <span>
          Next: {shortDate(next.date)}
          {next.lapsed && <span className="ml-1 rounded bg-amber-100 px-1 text-amber-800">lapsed?</span>}
        </span>
      </div>
      <div className="mt-1.5 h-1.5 rounded bg-stone-100" title={`${percent}% confidence`}>
        <div className={`h-1.5 rounded ${bandClass[confidenceBand(item.confidence)]}`} style={{ width: `${item.confidence * 100}%` }} />
      </div>
    </li>
  );
}
