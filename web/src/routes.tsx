// The client's addresses and the screen each one shows inside the frame.
import { createBrowserRouter } from "react-router";
import { Frame } from "./components/Frame";
import { AccountsPage } from "./pages/AccountsPage";
import { BalanceSheetPage } from "./pages/BalanceSheetPage";
import { CategorizePage } from "./pages/CategorizePage";
import { DashboardPage } from "./pages/DashboardPage";
import { ForecastPage } from "./pages/ForecastPage";
import { ImportPage } from "./pages/ImportPage";
import { ImportsPage } from "./pages/ImportsPage";
import { JournalEntriesPage } from "./pages/JournalEntriesPage";
import { JournalEntryPage } from "./pages/JournalEntryPage";
import { LedgerPage } from "./pages/LedgerPage";
import { NewJournalEntryPage } from "./pages/NewJournalEntryPage";
import { NotFoundPage } from "./pages/NotFoundPage";
import { ProfitAndLossPage } from "./pages/ProfitAndLossPage";
import { ReconcilePage } from "./pages/ReconcilePage";
import { RecategorizePage } from "./pages/RecategorizePage";
import { RulesPage } from "./pages/RulesPage";
import { SmartBatchPage } from "./pages/SmartBatchPage";

export const router = createBrowserRouter([
  {
    element: <Frame />,
    children: [
      { path: "/", element: <DashboardPage /> },
      { path: "/accounts", element: <AccountsPage /> },
      { path: "/accounts/:id/ledger", element: <LedgerPage /> },
      { path: "/journal-entries", element: <JournalEntriesPage /> },
      { path: "/journal-entries/new", element: <NewJournalEntryPage /> },
      { path: "/journal-entries/:id", element: <JournalEntryPage /> },
      { path: "/reports/pnl", element: <ProfitAndLossPage /> },
      { path: "/reports/balance-sheet", element: <BalanceSheetPage /> },
      { path: "/reconcile", element: <ReconcilePage /> },
      { path: "/forecast", element: <ForecastPage /> },
      { path: "/import", element: <ImportPage /> },
      { path: "/imports", element: <ImportsPage /> },
      { path: "/categorize", element: <CategorizePage /> },
      { path: "/smart-batch", element: <SmartBatchPage /> },
      { path: "/recategorize", element: <RecategorizePage /> },
      { path: "/rules", element: <RulesPage /> },
      { path: "*", element: <NotFoundPage /> },
    ],
  },
]);
