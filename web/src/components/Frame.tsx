// The frame around every screen: the sidebar and, beside it, the current screen (after an import, with
// its success above it).
import { Outlet } from "react-router";
import { ImportedNotice } from "./import/ImportedNotice";
import { Sidebar } from "./Sidebar";

export function Frame() {
  return (
    <div className="flex h-screen bg-stone-50 text-stone-900">
      <Sidebar />
      <main className="flex-1 overflow-y-auto p-8">
        <ImportedNotice />
        <Outlet />
      </main>
    </div>
  );
}
