// The import's success, shown on the screen the import screen moves on to, with the way back.
import { Link, useLocation, useNavigate } from "react-router";
import { DismissButton } from "../DismissButton";

// What the import screen leaves in the history entry it moves to.
export interface ImportedState {
  imported: { filename: string; rowCount: number };
}

function importedOf(state: unknown): ImportedState["imported"] | null {
  if (typeof state !== "object" || state === null || !("imported" in state)) return null;
  return (state as ImportedState).imported;
}

export function ImportedNotice() {
  const location = useLocation();
  const navigate = useNavigate();
  const imported = importedOf(location.state);
  if (!imported) return null;
  const { filename, rowCount } = imported;
  return (
    <div
      role="status"
      className="mb-4 flex items-center gap-3 rounded border border-green-200 bg-green-50 px-3 py-2 text-sm text-green-800"
    >
      <span className="flex-1">
        Imported {rowCount} {rowCount === 1 ? "transaction" : "transactions"} from {filename}.{" "}
        <Link to="/imports" className="font-medium underline">
          Undo this import
        </Link>
      </span>
      <DismissButton
        title="Dismiss"
        onClick={() => navigate({ pathname: location.pathname, search: location.search }, { replace: true, state: null })}
      />
    </div>
  );
}
