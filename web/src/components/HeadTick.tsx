// The tick box in a table's heading: half ticked when only `some` rows are; a click clears a full box, else ticks all.
interface Props {
  label: string;
  all: boolean;
  some?: boolean;
  onChange: (checked: boolean) => void;
  className: string;
}

export function HeadTick({ label, all, some = false, onChange, className }: Props) {
  return (
    // The label shows beside the box once the table's rows are stacked and their headings out of view.
    <th className={className} data-label={label}>
      <input
        type="checkbox"
        aria-label={label}
        checked={all}
        ref={(box) => {
          if (box) box.indeterminate = some;
        }}
        onChange={() => onChange(!all)}
      />
    </th>
  );
}
