// A small cross that takes something away; `title` says what.
import { X } from "lucide-react";

export function DismissButton({ title, onClick }: { title: string; onClick: () => void }) {
  return (
    <button type="button" title={title} onClick={onClick} className="text-stone-400 hover:text-stone-800">
      <X className="size-4" aria-hidden />
    </button>
  );
}
