import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { importedAtText, undoQuestion, undoneText } from "./importHistory";
import { formatLabel } from "./imports";

// West of UTC, so a time early in a UTC day is still the previous local day.
const westOfUtc = "America/Los_Angeles";

beforeAll(() => {
  vi.stubEnv("TZ", westOfUtc);
});

afterAll(() => {
  vi.unstubAllEnvs();
});

describe("imported at", () => {
  it("shows the stored UTC time as the local date and time", () => {
    // The zone is in force: midnight UTC is the previous evening here.
    expect(new Date(Date.UTC(2026, 2, 1, 0, 0)).getDate()).toBe(28);
    const cases = [
      { stored: "2026-03-01 07:05:09", shown: "2026-02-28 23:05" },
      { stored: "2026-07-04 19:30:00", shown: "2026-07-04 12:30" },
      { stored: "not a time", shown: "not a time" },
    ];
    for (const c of cases) expect(importedAtText(c.stored), c.stored).toBe(c.shown);
  });
});

describe("undo texts", () => {
  it("name the file and count the entries", () => {
    expect(undoQuestion({ filename: "checking.csv", entries: 12 })).toBe(
      "Undo the import of checking.csv? Its 12 entries will be deleted from the book.",
    );
    expect(undoQuestion({ filename: "one.csv", entries: 1 })).toBe(
      "Undo the import of one.csv? Its 1 entry will be deleted from the book.",
    );
    expect(undoneText("card.csv", 0)).toBe("The import of card.csv was undone: 0 entries deleted.");
  });

  it("label the formats as the import screen offers them", () => {
    expect(formatLabel("chase_credit")).toBe("Chase Credit Card");
    expect(formatLabel("generic")).toBe("Generic CSV");
  });
});
