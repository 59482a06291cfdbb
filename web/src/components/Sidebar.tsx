// The sidebar of every screen: logo, title, business name, book switching, navigation, backup.
import type { LucideIcon } from "lucide-react";
import {
  Archive,
  ArrowLeftRight,
  BookOpen,
  ChartColumn,
  CheckCheck,
  FileText,
  History,
  LayoutDashboard,
  ListChecks,
  Scale,
  Shuffle,
  Sigma,
  Tags,
  TrendingUp,
  Upload,
  WandSparkles,
} from "lucide-react";
import { lazy, Suspense, useState } from "react";
import { Link, useLocation } from "react-router";
import { useQuery } from "@tanstack/react-query";
import { uncategorizedCountQuery } from "../api/uncategorized";
import { BackupButton } from "./BackupButton";
import { BusinessName } from "./BusinessName";

// The book dialog and the dialog library it brings load when it is first opened, not with the frame.
const BookDialog = lazy(() => import("./BookDialog").then((m) => ({ default: m.BookDialog })));

const countRefreshInterval = 30_000;
const dashboardPath = "/";
const categorizePath = "/categorize";

interface NavItem {
  label: string;
  path: string;
  icon: LucideIcon;
}

const navItems: readonly NavItem[] = [
  { label: "Dashboard", path: dashboardPath, icon: LayoutDashboard },
  { label: "Forecast", path: "/forecast", icon: TrendingUp },
  { label: "Accounts", path: "/accounts", icon: BookOpen },
  { label: "Journal Entries", path: "/journal-entries", icon: FileText },
  { label: "Profit & Loss", path: "/reports/pnl", icon: ChartColumn },
  { label: "Balance Sheet", path: "/reports/balance-sheet", icon: Scale },
  { label: "Trial Balance", path: "/reports/trial-balance", icon: Sigma },
  { label: "Export", path: "/export", icon: Archive },
  { label: "Categorize", path: categorizePath, icon: Tags },
  { label: "Smart Batch", path: "/smart-batch", icon: WandSparkles },
  { label: "Recategorize", path: "/recategorize", icon: Shuffle },
  { label: "Rules", path: "/rules", icon: ListChecks },
  { label: "Reconcile", path: "/reconcile", icon: CheckCheck },
  { label: "Import", path: "/import", icon: Upload },
  { label: "Imports", path: "/imports", icon: History },
];

// Every item but the dashboard also stays lit on the screens below it (a ledger under Accounts), but not on a
// neighbour whose path merely begins alike (Imports beside Import).
function isActive(item: NavItem, pathname: string): boolean {
  return pathname === item.path || (item.path !== dashboardPath && pathname.startsWith(`${item.path}/`));
}

export function Sidebar() {
  const { pathname } = useLocation();
  // Until the server counts uncategorized lines this fails quietly and no badge shows.
  const uncategorized = useQuery({ ...uncategorizedCountQuery(), refetchInterval: countRefreshInterval });
  const count = uncategorized.data?.count ?? 0;
  const [switching, setSwitching] = useState(false);

  return (
    <aside className="flex w-60 shrink-0 flex-col bg-stone-900 text-stone-200">
      <div className="border-b border-stone-800 px-4 py-4">
        <div className="mb-2 flex items-center gap-2 px-2">
          <img src="/favicon.svg" alt="Tallyfox logo" className="size-8" />
          <span className="text-lg font-semibold text-white">Tallyfox</span>
        </div>
        <div className="flex items-center gap-1">
          <div className="min-w-0 flex-1">
            <BusinessName />
          </div>
          <button
            type="button"
            title="Switch book"
            aria-label="Switch book"
            onClick={() => setSwitching(true)}
            className="shrink-0 rounded p-1.5 text-stone-400 hover:bg-stone-800 hover:text-white"
          >
            <ArrowLeftRight className="size-4" aria-hidden />
          </button>
        </div>
      </div>
      <nav className="flex-1 overflow-y-auto px-2 py-3">
        {navItems.map((item) => {
          const active = isActive(item, pathname);
          const Icon = item.icon;
          return (
            <Link
              key={item.path}
              to={item.path}
              aria-current={active ? "page" : undefined}
              className={`mb-0.5 flex items-center gap-3 rounded px-3 py-2 text-sm ${
                active ? "bg-orange-600 font-medium text-white" : "hover:bg-stone-800 hover:text-white"
              }`}
            >
              <Icon className="size-4" aria-hidden />
              <span className="flex-1">{item.label}</span>
              {item.path === categorizePath && count > 0 && (
                <span
                  className={`rounded-full px-2 text-xs font-semibold ${
                    active ? "bg-white text-orange-700" : "bg-orange-600 text-white"
                  }`}
                >
                  {count}
                </span>
              )}
            </Link>
          );
        })}
      </nav>
      <div className="border-t border-stone-800 px-2 py-3">
        <BackupButton />
      </div>
      {switching && (
        <Suspense>
          <BookDialog onClose={() => setSwitching(false)} />
        </Suspense>
      )}
    </aside>
  );
}
