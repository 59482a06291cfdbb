// The sidebar of every screen: logo, title, business name, book switching, navigation, backup. Below 1024 px it
// narrows to icons, and below 768 px it hides behind a menu button.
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
import { MenuBar } from "./MenuBar";
import { useIconHint } from "./useIconHint";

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
  const [switching, setSwitching] = useState(false);
  const switchBook = () => setSwitching(true);
  return (
    <>
      <MenuBar>{(close) => <SidebarBody onSwitchBook={switchBook} onNavigate={close} />}</MenuBar>
      <aside className="hidden shrink-0 flex-col bg-stone-900 text-stone-200 md:flex md:w-16 lg:w-60">
        <SidebarBody onSwitchBook={switchBook} />
      </aside>
      {switching && (
        <Suspense>
          <BookDialog onClose={() => setSwitching(false)} />
        </Suspense>
      )}
    </>
  );
}

// What the sidebar holds, wide or as icons in the aside (the `md:max-lg:` classes), or in the menu of a
// narrow window, where none of those apply and the names show in full.
function SidebarBody({ onSwitchBook, onNavigate }: { onSwitchBook: () => void; onNavigate?: () => void }) {
  const { pathname } = useLocation();
  // Until the server counts uncategorized lines this fails quietly and no badge shows.
  const uncategorized = useQuery({ ...uncategorizedCountQuery(), refetchInterval: countRefreshInterval });
  const count = uncategorized.data?.count ?? 0;
  const hint = useIconHint();

  return (
    <div className="flex min-h-0 flex-1 flex-col" {...hint.handlers}>
      <div className="border-b border-stone-800 px-4 py-4 md:max-lg:px-2">
        {/* The menu bar of a narrow window shows these already. */}
        <div className="mb-2 flex items-center gap-2 px-2 max-md:hidden md:max-lg:justify-center md:max-lg:px-0">
          <img src="/favicon.svg" alt="Tallyfox logo" className="size-8" />
          <span className="text-lg font-semibold text-white md:max-lg:sr-only">Tallyfox</span>
        </div>
        <div className="flex items-center gap-1 md:max-lg:justify-center">
          <div className="min-w-0 flex-1 md:max-lg:hidden">
            <BusinessName />
          </div>
          <button
            type="button"
            title="Switch book"
            aria-label="Switch book"
            onClick={onSwitchBook}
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
              onClick={onNavigate}
              aria-current={active ? "page" : undefined}
              data-hint={item.label}
              className={`relative mb-0.5 flex items-center gap-3 rounded px-3 py-2 text-sm md:max-lg:justify-center md:max-lg:px-0 ${
                active ? "bg-orange-600 font-medium text-white" : "hover:bg-stone-800 hover:text-white"
              }`}
            >
              <Icon className="size-4 shrink-0" aria-hidden />
              <span className="flex-1 md:max-lg:sr-only">{item.label}</span>
              {item.path === categorizePath && count > 0 && (
                // Over the corner of the icon when the names are hidden.
                <span
                  className={`rounded-full px-2 text-xs font-semibold md:max-lg:absolute md:max-lg:top-0 md:max-lg:right-0.5 md:max-lg:px-1 md:max-lg:text-[10px] ${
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
      <div className="border-t border-stone-800 px-2 py-3" data-hint="Backup">
        <BackupButton />
      </div>
      {hint.shown}
    </div>
  );
}
