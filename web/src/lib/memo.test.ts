import { describe, expect, it } from "vitest";
import { memoKey } from "./memo";

describe("memoKey", () => {
  const cases = [
    { name: "a trailing date and what follows it go", memo: "SQ *BLUE BOTTLE COFFEE 03/14", key: "SQ *BLUE BOTTLE COFFEE" },
    { name: "everything after the date goes too", memo: "PAYPAL *SPOTIFY  03/01/24 1000", key: "PAYPAL *SPOTIFY" },
    { name: "numbers without a date stay", memo: "Shell Oil 5000 03/15", key: "Shell Oil 5000" },
    { name: "a date not after white space stays", memo: "03/14 COFFEE", key: "03/14 COFFEE" },
    { name: "a date glued to a word stays", memo: "INVOICE12/05", key: "INVOICE12/05" },
    { name: "letter case is kept", memo: "Home Depot #0412", key: "Home Depot #0412" },
    { name: "outer white space goes", memo: "\u00a0 Coffee\t", key: "Coffee" },
    { name: "only white space", memo: "   ", key: "" },
    {
      name: "an ACH block gives originator and description",
      memo: "ORIG CO NAME:ACME PAYROLL ORIG ID:9000 CO ENTRY DESCR:PAYROLL SEC:CCD",
      key: "ACME PAYROLL|PAYROLL",
    },
    { name: "an ACH name without its closing marker runs to the end", memo: "ORIG CO NAME: ACME ", key: "ACME" },
    {
      name: "an ACH description without its closing marker runs to the end",
      memo: "ORIG CO NAME:ACME ORIG ID:1 CO ENTRY DESCR: RENT 03/01",
      key: "ACME|RENT 03/01",
    },
    { name: "an empty originator counts as a part", memo: "ORIG CO NAME: ORIG ID:9", key: "" },
    { name: "ACH markers are case-sensitive", memo: "orig co name:acme 03/14", key: "orig co name:acme" },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(memoKey(c.memo)).toBe(c.key);
    });
  }
});
