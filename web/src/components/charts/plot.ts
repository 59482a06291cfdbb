// The drawing area of the wide report charts, in SVG units; a chart scales to its box, so a wider
// box needs a wider area to keep its labels at the same size.
export interface Plot {
  width: number;
  height: number;
  // Room at the left for the grid's money labels, at the right for half a date label,
  // and at the bottom for the date labels.
  left: number;
  right: number;
  top: number;
  bottom: number;
  labelY: number;
}

export function plotOf(width: number): Plot {
  return { width, height: 240, left: 84, right: width - 24, top: 14, bottom: 212, labelY: 230 };
}
