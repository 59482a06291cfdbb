import { describe, expect, it } from "vitest";
import { breadcrumbs, parentOf, pathKey, pathQueryValue, pathRef } from "./paths";

// "/tmp/caf\xe9" as the server gives it: text with U+FFFD and the exact bytes.
const latin1Folder = { path: "/tmp/caf\uFFFD", path_b64: btoa("/tmp/caf\xe9") };

describe("folders", () => {
  it("knows the parent of absolute folders only", () => {
    expect(parentOf({ path: "/home/me" })).toEqual({ path: "/home" });
    expect(parentOf({ path: "/home/" })).toEqual({ path: "/" });
    expect(parentOf({ path: "/" })).toBeNull();
    expect(parentOf({ path: "" })).toBeNull();
    expect(parentOf({ path: "books" })).toBeNull();
  });

  it("splits a folder into breadcrumbs", () => {
    expect(breadcrumbs({ path: "/home/me/büro" })).toEqual([
      { name: "home", folder: { path: "/home" } },
      { name: "me", folder: { path: "/home/me" } },
      { name: "büro", folder: { path: "/home/me/büro" } },
    ]);
    expect(breadcrumbs({ path: "/" })).toEqual([]);
  });

  it("keeps the exact bytes of folders that are not UTF-8", () => {
    const inside = { path: "/tmp/caf\uFFFD/2026", path_b64: btoa("/tmp/caf\xe9/2026") };
    expect(breadcrumbs(inside)).toEqual([
      { name: "tmp", folder: { path: "/tmp" } },
      { name: "caf\uFFFD", folder: latin1Folder },
      { name: "2026", folder: inside },
    ]);
    expect(parentOf(inside)).toEqual(latin1Folder);
    expect(parentOf(latin1Folder)).toEqual({ path: "/tmp" });
  });
});

describe("paths in requests", () => {
  it("sends the exact bytes when the server gave them", () => {
    expect(pathQueryValue({ path: "/a b/ü" })).toBe("%2Fa%20b%2F%C3%BC");
    expect(pathQueryValue(latin1Folder)).toBe("%2f%74%6d%70%2f%63%61%66%e9");
  });

  it("tells paths that differ only in their bytes apart", () => {
    expect(pathKey(latin1Folder)).not.toBe(pathKey({ path: latin1Folder.path }));
    expect(pathRef("/a", undefined)).toEqual({ path: "/a" });
    expect(pathRef("/a", "L2E=")).toEqual({ path: "/a", path_b64: "L2E=" });
  });
});
