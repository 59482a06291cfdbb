// Paths as the server gives them: the text, plus the exact bytes in base64 when those are not
// UTF-8 (the text then shows U+FFFD and names a different file). Folder steps work on the bytes.

export interface PathRef {
  path: string;
  path_b64?: string;
}

// Bytes held one per character, as atob and btoa use them.
type Binary = string;

function binaryOf(ref: PathRef): Binary {
  if (ref.path_b64 !== undefined) return atob(ref.path_b64);
  return Array.from(new TextEncoder().encode(ref.path), (byte) => String.fromCharCode(byte)).join("");
}

function textOf(bytes: Binary, fatal: boolean): string {
  return new TextDecoder("utf-8", { fatal }).decode(Uint8Array.from(bytes, (c) => c.charCodeAt(0)));
}

function refOf(bytes: Binary): PathRef {
  try {
    return { path: textOf(bytes, true) };
  } catch {
    return { path: textOf(bytes, false), path_b64: btoa(bytes) };
  }
}

// A path member of an answer (`path`, `parent`, ...) with its "_b64" twin when present.
export function pathRef(path: string, b64: string | undefined): PathRef {
  return b64 === undefined ? { path } : { path, path_b64: b64 };
}

// One text per path, for list keys and query keys.
export function pathKey(ref: PathRef): string {
  return ref.path_b64 === undefined ? ref.path : `b64:${ref.path_b64}`;
}

// The path as a query value: its exact bytes, percent-encoded.
export function pathQueryValue(ref: PathRef): string {
  if (ref.path_b64 === undefined) return encodeURIComponent(ref.path);
  return Array.from(binaryOf(ref), (c) => `%${c.charCodeAt(0).toString(16).padStart(2, "0")}`).join("");
}

export interface Crumb {
  name: string;
  folder: PathRef;
}

// The elements of an absolute folder, each with the folder it names.
export function breadcrumbs(folder: PathRef): Crumb[] {
  const names = binaryOf(folder)
    .split("/")
    .filter((name) => name !== "");
  return names.map((name, i) => ({
    name: textOf(name, false),
    folder: refOf(`/${names.slice(0, i + 1).join("/")}`),
  }));
}

// The parent of an absolute folder; null for the root or a folder that is not absolute.
export function parentOf(folder: PathRef): PathRef | null {
  const bytes = binaryOf(folder).replace(/\/+$/, "");
  if (!bytes.startsWith("/")) return null;
  const slash = bytes.lastIndexOf("/");
  return refOf(slash === 0 ? "/" : bytes.slice(0, slash));
}
