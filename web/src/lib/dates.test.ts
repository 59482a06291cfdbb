import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { datePresets, localDateText, type DateRange } from "./dates";

// Far east of UTC, so that the early hours of a local day are still the previous day in UTC.
const eastOfUtc = "Pacific/Auckland";

beforeAll(() => {
  vi.stubEnv("TZ", eastOfUtc);
});

afterAll(() => {
  vi.unstubAllEnvs();
});

function presetRange(label: string, now: Date): DateRange {
  const preset = datePresets.find((p) => p.label === label);
  if (!preset) throw new Error(`no preset ${label}`);
  return preset.range(now);
}

describe("date presets", () => {
  it("offers the five presets in order", () => {
    expect(datePresets.map((p) => p.label)).toEqual(["This Month", "Last Month", "This Quarter", "This Year", "Last Year"]);
  });

  it("reads the first hour of a month in a zone east of UTC as that month", () => {
    const now = new Date(2025, 2, 1, 0, 30);
    // The zone is in force: the same moment is still February in UTC.
    expect(now.toISOString().slice(0, 10)).toBe("2025-02-28");
    expect(localDateText(now)).toBe("2025-03-01");
    expect(presetRange("This Month", now)).toEqual({ from: "2025-03-01", to: "2025-03-31" });
    expect(presetRange("This Quarter", now)).toEqual({ from: "2025-01-01", to: "2025-03-31" });
  });

  // Each local moment with the range every preset gives for it.
  const cases = [
    {
      name: "mid-year",
      now: [2025, 7, 15, 12, 0],
      ranges: {
        "This Month": ["2025-08-01", "2025-08-31"],
        "Last Month": ["2025-07-01", "2025-07-31"],
        "This Quarter": ["2025-07-01", "2025-09-30"],
        "This Year": ["2025-01-01", "2025-12-31"],
        "Last Year": ["2024-01-01", "2024-12-31"],
      },
    },
    {
      name: "new year's morning: last month is the previous year's December",
      now: [2026, 0, 1, 0, 5],
      ranges: {
        "This Month": ["2026-01-01", "2026-01-31"],
        "Last Month": ["2025-12-01", "2025-12-31"],
        "This Quarter": ["2026-01-01", "2026-03-31"],
        "This Year": ["2026-01-01", "2026-12-31"],
        "Last Year": ["2025-01-01", "2025-12-31"],
      },
    },
    {
      name: "leap year February and the last hour of a quarter",
      now: [2024, 2, 31, 23, 59],
      ranges: {
        "This Month": ["2024-03-01", "2024-03-31"],
        "Last Month": ["2024-02-01", "2024-02-29"],
        "This Quarter": ["2024-01-01", "2024-03-31"],
        "This Year": ["2024-01-01", "2024-12-31"],
        "Last Year": ["2023-01-01", "2023-12-31"],
      },
    },
    {
      name: "first day of the last quarter",
      now: [2023, 9, 1, 0, 0],
      ranges: {
        "This Month": ["2023-10-01", "2023-10-31"],
        "Last Month": ["2023-09-01", "2023-09-30"],
        "This Quarter": ["2023-10-01", "2023-12-31"],
        "This Year": ["2023-01-01", "2023-12-31"],
        "Last Year": ["2022-01-01", "2022-12-31"],
      },
    },
  ];
  for (const c of cases) {
    it(`gives local calendar ranges: ${c.name}`, () => {
      const [year, month, day, hour, minute] = c.now as [number, number, number, number, number];
      const now = new Date(year, month, day, hour, minute);
      for (const [label, [from, to]] of Object.entries(c.ranges)) {
        expect(presetRange(label, now), label).toEqual({ from, to });
      }
    });
  }
});
