// A small bin that deletes or removes something; `title` says what.
import { Trash2 } from "lucide-react";

export function DeleteButton({ title, onClick }: { title: string; onClick: () => void }) {
  return (
    <button type="button" title={title} onClick={onClick} className="text-stone-400 hover:text-red-600">
      <Trash2 className="size-4" aria-hidden />
    </button>
  );
}
