// The client's addresses and the screen each one shows inside the frame. The start screen ships with
// the frame; every other screen's code loads when it is first visited, so the start screen never waits
// for code it does not show, and has its one answer at hand for its first render.
import type { ComponentType } from "react";
import type { QueryClient } from "@tanstack/react-query";
import { createBrowserRouter } from "react-router";
import { dashboardQuery } from "./api/reports";
import { Frame } from "./components/Frame";
import { NoticeProvider } from "./components/Notices";
import { DashboardPage } from "./pages/DashboardPage";

// How long, in ms, the first render waits for the start screen's answer before it draws without it.
const answerWait = 250;

// A route's `lazy` loader for the screen `pick` takes from the module `load` brings.
function screen<M>(load: () => Promise<M>, pick: (module: M) => ComponentType) {
  return async () => ({ Component: pick(await load()) });
}

// Asks for the start screen's answer; resolves once it is in `queryClient` (at once when it is there
// already) or after a short wait, so the screen usually draws once, whole. A slow answer holds it no
// longer, and a failed one is the screen's to show.
async function dashboardAnswer(queryClient: QueryClient): Promise<void> {
  const query = dashboardQuery();
  const cached = queryClient.getQueryData(query.queryKey) !== undefined;
  const answered = queryClient.prefetchQuery(query);
  if (!cached) await Promise.race([answered, new Promise((resolve) => setTimeout(resolve, answerWait))]);
}

// Whether the page opened on the start screen (the inline script in index.html asks for its answer then).
const opensOnDashboard = () => location.pathname === "/";

// The wait for the first screen's answer, done before the client's first render; the page has usually
// asked for the answer before this code runs. Then the frame and the screen draw together, in one pass.
export async function firstScreenAnswer(queryClient: QueryClient): Promise<void> {
  if (opensOnDashboard()) await dashboardAnswer(queryClient);
}

// The router of the client, whose start screen fills `queryClient`.
export function createRouter(queryClient: QueryClient) {
  const startDashboard = async () => {
    await dashboardAnswer(queryClient);
    return null;
  };
  return createBrowserRouter(
    [
      {
        // Notices outlive the screen that raised them: an import's shows on the screen it moves on to.
        element: (
          <NoticeProvider>
            <Frame />
          </NoticeProvider>
        ),
        children: [
          { id: "dashboard", path: "/", element: <DashboardPage />, loader: startDashboard },
          {
            path: "/accounts",
            lazy: screen(
              () => import("./pages/AccountsPage"),
              (m) => m.AccountsPage,
            ),
          },
          {
            path: "/accounts/:id/ledger",
            lazy: screen(
              () => import("./pages/LedgerPage"),
              (m) => m.LedgerPage,
            ),
          },
          {
            path: "/journal-entries",
            lazy: screen(
              () => import("./pages/JournalEntriesPage"),
              (m) => m.JournalEntriesPage,
            ),
          },
          {
            path: "/journal-entries/new",
            lazy: screen(
              () => import("./pages/NewJournalEntryPage"),
              (m) => m.NewJournalEntryPage,
            ),
          },
          {
            path: "/journal-entries/:id",
            lazy: screen(
              () => import("./pages/JournalEntryPage"),
              (m) => m.JournalEntryPage,
            ),
          },
          {
            path: "/reports/pnl",
            lazy: screen(
              () => import("./pages/ProfitAndLossPage"),
              (m) => m.ProfitAndLossPage,
            ),
          },
          {
            path: "/reports/balance-sheet",
            lazy: screen(
              () => import("./pages/BalanceSheetPage"),
              (m) => m.BalanceSheetPage,
            ),
          },
          {
            path: "/reports/trial-balance",
            lazy: screen(
              () => import("./pages/TrialBalancePage"),
              (m) => m.TrialBalancePage,
            ),
          },
          {
            path: "/export",
            lazy: screen(
              () => import("./pages/ExportPage"),
              (m) => m.ExportPage,
            ),
          },
          {
            path: "/reconcile",
            lazy: screen(
              () => import("./pages/ReconcilePage"),
              (m) => m.ReconcilePage,
            ),
          },
          {
            path: "/forecast",
            lazy: screen(
              () => import("./pages/ForecastPage"),
              (m) => m.ForecastPage,
            ),
          },
          {
            path: "/import",
            lazy: screen(
              () => import("./pages/ImportPage"),
              (m) => m.ImportPage,
            ),
          },
          {
            path: "/imports",
            lazy: screen(
              () => import("./pages/ImportsPage"),
              (m) => m.ImportsPage,
            ),
          },
          {
            path: "/categorize",
            lazy: screen(
              () => import("./pages/CategorizePage"),
              (m) => m.CategorizePage,
            ),
          },
          {
            path: "/smart-batch",
            lazy: screen(
              () => import("./pages/SmartBatchPage"),
              (m) => m.SmartBatchPage,
            ),
          },
          {
            path: "/recategorize",
            lazy: screen(
              () => import("./pages/RecategorizePage"),
              (m) => m.RecategorizePage,
            ),
          },
          {
            path: "/rules",
            lazy: screen(
              () => import("./pages/RulesPage"),
              (m) => m.RulesPage,
            ),
          },
          {
            path: "*",
            lazy: screen(
              () => import("./pages/NotFoundPage"),
              (m) => m.NotFoundPage,
            ),
          },
        ],
      },
    ],
    // Opened on the start screen, the first render comes after its answer (firstScreenAnswer), so the
    // router starts as if the screen's loader had run, and draws the screen in that render.
    opensOnDashboard() ? { hydrationData: { loaderData: { dashboard: null } } } : {},
  );
}
