// The key under which the server's suggestion maps file a memo: the server's normalized memo,
// worked out again in the client so each queue row can find its suggestions.

const achName = "ORIG CO NAME:";
const achNameEnd = "ORIG ID:";
const achDescription = "CO ENTRY DESCR:";
const achDescriptionEnd = "SEC:";
const achSeparator = "|";

// White space and then a date such as "03/14", with everything after it.
const trailingDate = /[ \t\n\r\f]+\d{2}\/\d{2}[^\n]*$/;
const outerSpace = /^\p{White_Space}+|\p{White_Space}+$/gu;

function trimSpace(text: string): string {
  return text.replace(outerSpace, "");
}

// The trimmed text after `start` up to `end`, or to the end of the memo; null without `start`.
function between(memo: string, start: string, end: string): string | null {
  const at = memo.indexOf(start);
  if (at < 0) return null;
  const rest = memo.slice(at + start.length);
  const stop = rest.indexOf(end);
  return trimSpace(stop < 0 ? rest : rest.slice(0, stop));
}

export function memoKey(memo: string): string {
  if (memo.includes(achName)) {
    const parts = [between(memo, achName, achNameEnd), between(memo, achDescription, achDescriptionEnd)];
    const found = parts.filter((part) => part !== null);
    if (found.length > 0) return found.join(achSeparator);
  }
  return trimSpace(memo.replace(trailingDate, ""));
}
