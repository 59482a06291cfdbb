// Small notices that confirm what a change did to the books, or say why it failed. They sit in a corner
// and never take focus: a success is announced politely and fades after a few seconds; an error is
// announced at once and stays until it is dismissed.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { Link } from "react-router";
import { DismissButton } from "./DismissButton";

// How long, in ms, a success stays; one with an action stays longer, so the action can be reached.
const successMs = 6_000;
const withActionMs = 12_000;

export interface NoticeLink {
  to: string;
  label: string;
}

// Something the user can do about what happened, such as undoing it; the notice goes once it starts.
export interface NoticeAction {
  label: string;
  run: () => Promise<void>;
}

export interface NoticeExtras {
  link?: NoticeLink;
  action?: NoticeAction;
}

interface Notice extends NoticeExtras {
  id: number;
  tone: "success" | "error";
  text: string;
}

export interface Notify {
  success: (text: string, extras?: NoticeExtras) => void;
  error: (text: string) => void;
}

const NoticeContext = createContext<Notify | null>(null);

// The notices of the screens inside; the area is drawn after them.
export function NoticeProvider({ children }: { children: ReactNode }) {
  const [notices, setNotices] = useState<Notice[]>([]);
  const nextId = useRef(1);

  const dismiss = useCallback((id: number) => setNotices((shown) => shown.filter((n) => n.id !== id)), []);
  const add = useCallback((notice: Omit<Notice, "id">) => {
    const id = nextId.current++;
    setNotices((shown) => [...shown, { ...notice, id }]);
  }, []);
  const notify = useMemo<Notify>(
    () => ({
      success: (text, extras) => add({ tone: "success", text, ...extras }),
      error: (text) => add({ tone: "error", text }),
    }),
    [add],
  );

  const run = (notice: Notice, action: NoticeAction) => {
    dismiss(notice.id);
    action.run().catch((error: unknown) => notify.error(error instanceof Error ? error.message : String(error)));
  };

  const successes = notices.filter((n) => n.tone === "success");
  const errors = notices.filter((n) => n.tone === "error");
  return (
    <NoticeContext.Provider value={notify}>
      {children}
      <div className="pointer-events-none fixed right-4 bottom-4 z-50 flex w-96 max-w-[calc(100vw-2rem)] flex-col gap-2">
        {errors.map((notice) => (
          <NoticeCard key={notice.id} notice={notice} role="alert" onDismiss={dismiss} onRun={run} />
        ))}
        <div role="status" aria-live="polite" className="flex flex-col gap-2">
          {successes.map((notice) => (
            <FadingNotice key={notice.id} notice={notice} onDismiss={dismiss} onRun={run} />
          ))}
        </div>
      </div>
    </NoticeContext.Provider>
  );
}

export function useNotify(): Notify {
  const notify = useContext(NoticeContext);
  if (!notify) throw new Error("useNotify outside NoticeProvider");
  return notify;
}

interface CardProps {
  notice: Notice;
  onDismiss: (id: number) => void;
  onRun: (notice: Notice, action: NoticeAction) => void;
}

// A success goes by itself, unless the pointer rests on it.
function FadingNotice(props: CardProps) {
  const { notice, onDismiss } = props;
  const [held, setHeld] = useState(false);
  useEffect(() => {
    if (held) return;
    const timer = setTimeout(() => onDismiss(notice.id), notice.action ? withActionMs : successMs);
    return () => clearTimeout(timer);
  }, [held, notice, onDismiss]);
  return (
    <div onMouseEnter={() => setHeld(true)} onMouseLeave={() => setHeld(false)}>
      <NoticeCard {...props} />
    </div>
  );
}

const toneClass = {
  success: "border-green-200 bg-green-50 text-green-900",
  error: "border-red-200 bg-red-50 text-red-800",
} as const;

function NoticeCard({ notice, role, onDismiss, onRun }: CardProps & { role?: "alert" }) {
  const { action, link } = notice;
  return (
    <div
      role={role}
      className={`pointer-events-auto flex items-start gap-3 rounded border px-3 py-2 text-sm shadow-md ${toneClass[notice.tone]}`}
    >
      <span className="flex-1">
        {notice.text}
        {link && (
          <>
            {" "}
            <Link to={link.to} className="font-medium underline">
              {link.label}
            </Link>
          </>
        )}
      </span>
      {action && (
        <button type="button" onClick={() => onRun(notice, action)} className="font-medium underline">
          {action.label}
        </button>
      )}
      <DismissButton title="Dismiss" onClick={() => onDismiss(notice.id)} />
    </div>
  );
}
