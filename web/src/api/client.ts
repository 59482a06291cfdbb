// The one caller of fetch: sends JSON or forms to the server's /api and turns failed answers into errors.

export type Method = "GET" | "POST" | "PUT" | "PATCH" | "DELETE";

// A failed call; `message` is the server's own text when it sent one.
export class ApiError extends Error {
  readonly status: number;

  constructor(status: number, message: string) {
    super(message);
    this.name = "ApiError";
    this.status = status;
  }
}

export function isNotFound(error: unknown): boolean {
  return error instanceof ApiError && error.status === 404;
}

export function request<T>(method: Method, path: string, body?: unknown): Promise<T> {
  return send(path, {
    method,
    headers: { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
}

// Uploads a multipart form. No content type is set here: the browser writes it with the part boundary.
export function postForm<T>(path: string, form: FormData): Promise<T> {
  return send(path, { method: "POST", body: form });
}

async function send<T>(path: string, init: RequestInit): Promise<T> {
  const response = await fetchOk(path, init);
  return (await response.json()) as T;
}

// A file answer: its bytes and the Content-Disposition header that names it, if any.
export interface FileAnswer {
  blob: Blob;
  disposition: string | null;
}

export async function requestFile(path: string): Promise<FileAnswer> {
  const response = await fetchOk(path, { headers: { "Content-Type": "application/json" } });
  return { blob: await response.blob(), disposition: response.headers.get("Content-Disposition") };
}

async function fetchOk(path: string, init: RequestInit): Promise<Response> {
  const response = await fetch(`/api${path}`, init);
  if (!response.ok) throw await errorOf(response);
  return response;
}

// The "error" member of a JSON answer, else the status text.
async function errorOf(response: Response): Promise<ApiError> {
  const fallback = response.statusText || String(response.status);
  try {
    const parsed: unknown = JSON.parse(await response.text());
    if (typeof parsed === "object" && parsed !== null && "error" in parsed) {
      const { error } = parsed;
      if (typeof error === "string" && error !== "") return new ApiError(response.status, error);
    }
  } catch {
    // Not JSON: the status text says it.
  }
  return new ApiError(response.status, fallback);
}
