import { describe, expect, it } from "vitest";
import type { StatementFormat } from "../api/imports";
import { detectFormat, headerCells } from "./importFormat";

const sgmlDownload = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n<OFX>\r\n<SIGNONMSGSRSV1>";
const xmlDownload = '<?xml version="1.0" encoding="UTF-8"?>\n<?OFX OFXHEADER="200" VERSION="211"?>\n<OFX>\n<SIGNONMSGSRSV1>';

describe("format detection", () => {
  const cases: { name: string; head: string; format: StatementFormat }[] = [
    { name: "1.x header block", head: sgmlDownload, format: "ofx" },
    { name: "1.x after a byte-order mark and blank lines", head: `\uFEFF\r\n\r\n${sgmlDownload}`, format: "ofx" },
    { name: "2.x root tag after the XML prolog", head: xmlDownload, format: "ofx" },
    {
      name: "checking export",
      head: "Details,Posting Date,Description,Amount,Type,Balance,Check or Slip #\nDEBIT,01/02/2024,X,-1.00,,,\n",
      format: "chase_checking",
    },
    {
      name: "checking export with a byte-order mark",
      head: "\uFEFFPosting Date,Description,Amount,Type,Balance\n",
      format: "chase_checking",
    },
    {
      name: "card export, quoted names",
      head: '"Transaction Date","Post Date",Description,Category,Type,Amount,Memo\n',
      format: "chase_credit",
    },
    {
      name: "older card export",
      head: "Type,Trans Date,Post Date,Description,Amount\r\nSale,8/31/13,9/1/13,FRED,-54.8\r\n",
      format: "chase_credit",
    },
    {
      name: "payout export",
      head: '"balance_transaction_id","created","available_on","currency","gross","fee","net","reporting_category","description"\n',
      format: "stripe_payout",
    },
    { name: "payout export in UTC", head: "available_on_utc, gross ,fee,net,reporting_category,description\n", format: "stripe_payout" },
    // Only the header row counts: the names further down are data.
    {
      name: "layout names below the header row",
      head: "Date,Details,Debit,Credit\n01/02/2024,Posting Date,Description,Amount\n",
      format: "generic",
    },
    { name: "card-like file without a post date", head: "Transaction Date,Description,Amount,Category\n", format: "generic" },
    { name: "payout file missing a column", head: "available_on,gross,fee,net,description\n", format: "generic" },
    { name: "names differing in case", head: "posting date,description,amount\n", format: "generic" },
    { name: "empty file", head: "", format: "generic" },
  ];
  it.each(cases)("$name", ({ head, format }) => {
    expect(detectFormat(head)).toBe(format);
  });
});

describe("header cells", () => {
  it("reads quotes, doubled quotes and a line break inside quotes, and stops at the record's end", () => {
    expect(headerCells('"a ""b""", "line\none" ,c\r\nd,e')).toEqual(['a "b"', "line\none", "c"]);
    expect(headerCells("x,,y")).toEqual(["x", "", "y"]);
  });
});
