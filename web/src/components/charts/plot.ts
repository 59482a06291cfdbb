// The drawing area shared by the wide report charts, in SVG units; the charts scale to their box.
export const plot = {
  width: 640,
  height: 240,
  // Room at the left for the grid's money labels and at the bottom for the date labels.
  left: 84,
  right: 628,
  top: 14,
  bottom: 212,
  labelY: 230,
} as const;
