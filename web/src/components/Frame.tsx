// The frame around every screen: the sidebar and, beside it (below a menu bar in a narrow window), the
// current screen. The screen is a size container, so its tables fit themselves to the room left beside the
// sidebar rather than to the window.
import { Outlet } from "react-router";
import { Sidebar } from "./Sidebar";

export function Frame() {
  return (
    <div className="flex h-screen flex-col bg-stone-50 text-stone-900 md:flex-row">
      <Sidebar />
      <main className="@container min-h-0 min-w-0 flex-1 overflow-y-auto p-4 md:p-6 lg:p-8">
        <Outlet />
      </main>
    </div>
  );
}
