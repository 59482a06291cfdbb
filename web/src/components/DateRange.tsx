// Two dates "from" and "to" with presets that fill both from the local calendar.
import { Menu, MenuButton, MenuItem, MenuItems } from "@headlessui/react";
import { ChevronDown } from "lucide-react";
import { datePresets, type DateRange as Range } from "../lib/dates";
import { fieldClass } from "./classes";

export function DateRange({ value, onChange }: { value: Range; onChange: (range: Range) => void }) {
  return (
    <div className="flex items-center gap-2 text-sm">
      <input
        type="date"
        aria-label="from"
        value={value.from}
        onChange={(e) => onChange({ ...value, from: e.target.value })}
        className={fieldClass}
      />
      <span className="text-stone-500">to</span>
      <input
        type="date"
        aria-label="to"
        value={value.to}
        onChange={(e) => onChange({ ...value, to: e.target.value })}
        className={fieldClass}
      />
      <Menu>
        <MenuButton className="flex items-center gap-1 rounded border border-stone-300 bg-white px-3 py-1 hover:bg-stone-100">
          Presets
          <ChevronDown className="size-4" aria-hidden />
        </MenuButton>
        <MenuItems anchor="bottom end" className="z-10 mt-1 rounded border border-stone-200 bg-white py-1 shadow-lg focus:outline-none">
          {datePresets.map((preset) => (
            <MenuItem key={preset.label}>
              <button
                type="button"
                onClick={() => onChange(preset.range(new Date()))}
                className="block w-full px-4 py-1.5 text-left data-focus:bg-orange-50"
              >
                {preset.label}
              </button>
            </MenuItem>
          ))}
        </MenuItems>
      </Menu>
    </div>
  );
}
