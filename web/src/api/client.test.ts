import { afterEach, describe, expect, it, vi } from "vitest";
import { ApiError, postForm, request, requestFile } from "./client";

function answer(status: number, statusText: string, body: string, contentType: string) {
  const fetchMock = vi.fn(async () => new Response(body, { status, statusText, headers: { "Content-Type": contentType } }));
  vi.stubGlobal("fetch", fetchMock);
  return fetchMock;
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("request", () => {
  it("sends JSON to /api and returns the parsed answer", async () => {
    const fetchMock = answer(200, "OK", '{"name":"book"}', "application/json");
    await expect(request("PUT", "/company", { business_name: "Acme" })).resolves.toEqual({ name: "book" });
    expect(fetchMock).toHaveBeenCalledWith("/api/company", {
      method: "PUT",
      headers: { "Content-Type": "application/json" },
      body: '{"business_name":"Acme"}',
    });
  });

  const failures = [
    {
      name: "JSON error member",
      status: 400,
      statusText: "Bad Request",
      body: '{"error":"invalid id"}',
      type: "application/json",
      message: "invalid id",
    },
    {
      name: "plain text body",
      status: 500,
      statusText: "Internal Server Error",
      body: "boom\n",
      type: "text/plain",
      message: "Internal Server Error",
    },
    {
      name: "JSON without error",
      status: 404,
      statusText: "Not Found",
      body: '{"status":"gone"}',
      type: "application/json",
      message: "Not Found",
    },
    {
      name: "empty error member",
      status: 400,
      statusText: "Bad Request",
      body: '{"error":""}',
      type: "application/json",
      message: "Bad Request",
    },
    {
      name: "JSON that is not an object",
      status: 502,
      statusText: "Bad Gateway",
      body: "null",
      type: "application/json",
      message: "Bad Gateway",
    },
    { name: "no status text", status: 503, statusText: "", body: "", type: "text/plain", message: "503" },
  ];
  for (const c of failures) {
    it(`fails with the right message: ${c.name}`, async () => {
      answer(c.status, c.statusText, c.body, c.type);
      const error = await request("GET", "/accounts/x").catch((e: unknown) => e);
      expect(error).toBeInstanceOf(ApiError);
      expect(error).toMatchObject({ status: c.status, message: c.message });
    });
  }
});

describe("requestFile", () => {
  it("returns the bytes and the header that names them", async () => {
    const fetchMock = vi.fn(
      async () => new Response("PK", { status: 200, headers: { "Content-Disposition": 'attachment; filename="a.zip"' } }),
    );
    vi.stubGlobal("fetch", fetchMock);
    const file = await requestFile("/company/backup");
    expect(await file.blob.text()).toBe("PK");
    expect(file.disposition).toBe('attachment; filename="a.zip"');
    expect(fetchMock).toHaveBeenCalledWith("/api/company/backup", { headers: { "Content-Type": "application/json" } });
  });

  it("fails like every other call", async () => {
    answer(500, "Internal Server Error", "vacuum into: disk full\n", "text/plain; charset=utf-8");
    await expect(requestFile("/company/backup")).rejects.toMatchObject({ status: 500, message: "Internal Server Error" });
  });
});

describe("postForm", () => {
  it("posts the form as it is, leaving the content type to the browser", async () => {
    const fetchMock = answer(200, "OK", '{"rows":[]}', "application/json");
    const form = new FormData();
    form.append("format", "generic");
    await expect(postForm("/imports/preview", form)).resolves.toEqual({ rows: [] });
    expect(fetchMock).toHaveBeenCalledWith("/api/imports/preview", { method: "POST", body: form });
  });

  it("fails with the server's message like every other call", async () => {
    answer(400, "Bad Request", '{"error":"file is required"}', "application/json");
    const error = await postForm("/imports/headers", new FormData()).catch((e: unknown) => e);
    expect(error).toMatchObject({ status: 400, message: "file is required" });
  });
});
