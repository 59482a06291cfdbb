import { describe, expect, it } from "vitest";
import type { Account, AccountType } from "../api/accounts";
import { nextCategoryCode, pickerOffer, type PickerItem } from "./picker";

let nextId = 1;
function account(code: string, name: string, account_type: AccountType): Account {
  return {
    id: nextId++,
    code,
    name,
    account_type,
    parent_id: null,
    placeholder: false,
    active: true,
    balance: 0,
    created_at: "",
    updated_at: "",
  };
}

function describeItem(item: PickerItem): string {
  if (item.kind === "account") return item.account.code;
  if (item.kind === "create") return `create ${item.name}`;
  return "clear";
}

const chart = [
  account("1010", "Checking", "asset"),
  account("2100", "Credit Card", "liability"),
  account("3000", "Owner's Equity", "equity"),
  account("4000", "Sales", "income"),
  account("5000", "Cost of Goods", "cogs"),
  account("6100", "Bank Fees", "expense"),
  account("6500", "Office Supplies", "expense"),
  account("7000", "Interest Income", "other_income"),
  account("8000", "Other Costs", "other_expense"),
];

describe("pickerOffer", () => {
  it("groups by type with categories first and leaves empty groups out", () => {
    const offer = pickerOffer({ accounts: chart, search: "", chosenId: 0, allowCreate: true });
    expect(offer.groups.map((g) => g.label)).toEqual([
      "Expenses",
      "Cost of Goods Sold",
      "Income",
      "Other Income",
      "Other Expense",
      "Assets",
      "Liabilities",
      "Equity",
    ]);
    const fewer = pickerOffer({ accounts: chart.slice(0, 2), search: "", chosenId: 0, allowCreate: false });
    expect(fewer.groups.map((g) => g.label)).toEqual(["Assets", "Liabilities"]);
  });

  const cases = [
    {
      name: "the arrow keys walk the groups in their shown order",
      search: "",
      chosenId: 0,
      allowCreate: false,
      items: ["6100", "6500", "5000", "4000", "7000", "8000", "1010", "2100", "3000"],
    },
    {
      name: "clearing comes first when something is chosen and nothing is typed",
      search: "",
      chosenId: 1,
      allowCreate: true,
      items: ["clear", "6100", "6500", "5000", "4000", "7000", "8000", "1010", "2100", "3000"],
    },
    { name: "a search matches names ignoring case", search: "OFFICE", chosenId: 1, allowCreate: false, items: ["6500"] },
    { name: "a search matches codes", search: "610", chosenId: 0, allowCreate: false, items: ["6100"] },
    {
      name: "a name no account has can be created",
      search: "  Meals ",
      chosenId: 0,
      allowCreate: true,
      items: ["create Meals"],
    },
    {
      name: "partial matches still offer creating, last",
      search: "Fee",
      chosenId: 0,
      allowCreate: true,
      items: ["6100", "create Fee"],
    },
    { name: "an existing name in another case offers no creating", search: "bank fees", chosenId: 0, allowCreate: true, items: ["6100"] },
    { name: "creating only where the screen allows it", search: "Meals", chosenId: 0, allowCreate: false, items: [] },
    { name: "blank text creates nothing", search: "   ", chosenId: 0, allowCreate: true, items: [] },
  ];
  for (const c of cases) {
    it(c.name, () => {
      const offer = pickerOffer({ accounts: chart, search: c.search, chosenId: c.chosenId, allowCreate: c.allowCreate });
      expect(offer.items.map(describeItem)).toEqual(c.items);
    });
  }
});

describe("nextCategoryCode for money out", () => {
  const expenses = (from: number, to: number) => {
    const list: Account[] = [];
    for (let code = from; code <= to; code++) list.push(account(String(code), `Expense ${code}`, "expense"));
    return list;
  };
  const cases = [
    { name: "one past the highest expense code", accounts: chart, code: "6501" },
    { name: "6953 when 6000 to 6952 are taken", accounts: expenses(6000, 6952), code: "6953" },
    { name: "6000 when no expense code is in the range", accounts: [account("9000", "Uncategorized Expense", "expense")], code: "6000" },
    {
      name: "codes of other types and outside the range do not count",
      accounts: [account("6800", "Odd Asset", "asset"), account("7100", "Late", "expense"), account("6200", "Rent", "expense")],
      code: "6201",
    },
    {
      name: "codes that are not numbers do not count",
      accounts: [account("6900a", "Misc", "expense"), account("6300", "Ads", "expense")],
      code: "6301",
    },
    {
      name: "past 6999 the lowest free code of the range",
      accounts: [account("6000", "First", "expense"), account("6999", "Last", "expense")],
      code: "6001",
    },
    {
      name: "a next code held by another type is skipped for the lowest free one",
      accounts: [account("6400", "Supplies", "expense"), account("6401", "Deposit", "asset")],
      code: "6000",
    },
    { name: "a full range gives none", accounts: expenses(6000, 6999), code: null },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(nextCategoryCode(c.accounts, "expense")).toBe(c.code);
    });
  }
});

describe("nextCategoryCode for money in", () => {
  const seededIncome = ["4000", "4100", "4200", "4300", "4400", "4500"].map((code) => account(code, `Income ${code}`, "income"));
  it.each([
    { name: "one past the highest income code", accounts: chart, code: "4001" },
    { name: "past the seeded income accounts", accounts: seededIncome, code: "4501" },
    { name: "4000 when no income code is in the range", accounts: [account("6100", "Bank Fees", "expense")], code: "4000" },
    {
      name: "other income, expense codes and income outside the range do not count",
      accounts: [
        account("4800", "Interest", "other_income"),
        account("4700", "Odd", "expense"),
        account("8100", "Late", "income"),
        account("4200", "Fees", "income"),
      ],
      code: "4201",
    },
    {
      name: "past 4999 the lowest free code of the range",
      accounts: [account("4000", "A", "income"), account("4999", "Z", "income")],
      code: "4001",
    },
  ])("$name", ({ accounts, code }) => {
    expect(nextCategoryCode(accounts, "income")).toBe(code);
  });
});
