// Which rows of a long table are drawn: only those in view, so that a
// million rows scroll as smoothly as ten. Browsers cap the height of an
// element (Firefox near 17.9 million pixels), so a taller table is scrolled
// in proportion.

export const maxScrollHeight = 8_000_000;

// The scrolled area's height and the first row in view for `scrollTop`.
export function visibleRows({ rowCount, rowHeight, viewHeight, scrollTop }) {
  const fullHeight = rowCount * rowHeight;
  const height = Math.min(fullHeight, maxScrollHeight);
  const hidden = Math.max(fullHeight - viewHeight, 0);
  const scrollable = Math.max(height - viewHeight, 0);
  const scale = scrollable > 0 ? hidden / scrollable : 1;
  const shown = Math.ceil(viewHeight / rowHeight) + 1;
  const first = Math.max(0, Math.min(Math.floor((scrollTop * scale) / rowHeight), rowCount - shown + 1));
  return { height, first, count: Math.max(0, Math.min(shown, rowCount - first)) };
}
