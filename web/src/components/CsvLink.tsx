// "Download CSV": a plain link to the report's CSV address; the server names the file it sends.
import { Sheet } from "lucide-react";
import { plainButton } from "./classes";

export function CsvLink({ href }: { href: string }) {
  return (
    <a href={href} download className={`${plainButton} flex items-center gap-2`}>
      <Sheet className="size-4" aria-hidden />
      Download CSV
    </a>
  );
}
