// Which history rows to draw: only those in the scrolled view and a few on
// either side, with spacers of the height of the rows left out, so that the
// table keeps its full scroll height and every row stays reachable while the
// page holds a few dozen rows, whatever the size of the history.

export interface RowWindow {
  first: number; // index of the first row drawn
  end: number; // index after the last row drawn
  spaceBefore: number; // pixels of rows left out above
  spaceAfter: number; // pixels of rows left out below
}

export interface WindowInputs {
  count: number; // rows in the history
  rowHeight: number; // pixels, the same for every row
  scrollTop: number; // pixels scrolled within the rows
  viewHeight: number; // pixels of rows visible at once
  overscan: number; // rows drawn beyond each edge of the view
}

export function rowWindow({ count, rowHeight, scrollTop, viewHeight, overscan }: WindowInputs): RowWindow {
  const top = Math.max(0, scrollTop);
  const firstVisible = Math.min(count, Math.floor(top / rowHeight));
  const endVisible = Math.min(count, Math.ceil((top + Math.max(0, viewHeight)) / rowHeight));
  const first = Math.max(0, firstVisible - overscan);
  const end = Math.min(count, Math.max(endVisible, firstVisible + 1) + overscan);
  return { first, end, spaceBefore: first * rowHeight, spaceAfter: (count - end) * rowHeight };
}
