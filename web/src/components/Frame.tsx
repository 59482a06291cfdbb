// The frame around every screen: the sidebar and, beside it, the current screen.
import { Outlet } from "react-router";
import { Sidebar } from "./Sidebar";

export function Frame() {
  return (
    <div className="flex h-screen bg-stone-50 text-stone-900">
      <Sidebar />
      <main className="flex-1 overflow-y-auto p-8">
        <Outlet />
      </main>
    </div>
  );
}
