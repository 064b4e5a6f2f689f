// The data rows the core wrote, as the page shows them: found by their line
// ends (a quoted field may hold one) and split into fields by RFC 4180's
// quotes, without copying the bytes. Every text shown is the core's.

const newline = 10;
const carriageReturn = 13;
const quote = 34;
const decoder = new TextDecoder();

// The starts of the rows of a block of whole rows. One pass over the bytes:
// a line end inside quotes is part of a field.
export function rowStarts(block) {
  const starts = new Uint32Array(countLineEnds(block) + 1);
  if (block.indexOf(quote) === -1) {  // as most blocks are: each line end ends a row
    return rowsByLineEnds(block, starts);
  }
  let count = 0;
  let quoted = false;
  let rowStarted = false;
  for (let at = 0; at < block.length; at += 1) {
    const byte = block[at];
    if (!rowStarted) {
      starts[count] = at;
      count += 1;
      rowStarted = true;
    }
    if (byte === quote) {
      quoted = !quoted;
    } else if (byte === newline && !quoted) {
      rowStarted = false;
    }
  }
  return starts.subarray(0, count);
}

function rowsByLineEnds(block, starts) {
  let count = 0;
  for (let at = 0; at < block.length; count += 1) {
    starts[count] = at;
    const end = block.indexOf(newline, at);
    at = end === -1 ? block.length : end + 1;
  }
  return starts.subarray(0, count);
}

// At least the number of rows, for the size of their index.
function countLineEnds(block) {
  let count = 0;
  for (let at = block.indexOf(newline); at !== -1; at = block.indexOf(newline, at + 1)) {
    count += 1;
  }
  return count;
}

// The fields of one row (without its line end), unquoted.
export function splitRow(text, separator) {
  const fields = [];
  let at = 0;
  for (;;) {
    if (text[at] === '"') {
      let field = '';
      let from = at + 1;
      for (;;) {
        const closing = text.indexOf('"', from);
        field += text.slice(from, closing);
        if (text[closing + 1] === '"') {
          field += '"';
          from = closing + 2;
        } else {
          at = closing + 1;
          break;
        }
      }
      fields.push(field);
    } else {
      const end = text.indexOf(separator, at);
      fields.push(text.slice(at, end === -1 ? text.length : end));
      at = end === -1 ? text.length : end;
    }
    if (at >= text.length) {
      return fields;
    }
    at += 1;  // the separator
  }
}

// All rows of a run, the header first, by number.
export class Rows {
  constructor(blocks, separator) {
    this.blocks = blocks;
    this.separator = separator;
    this.starts = blocks.map(rowStarts);
    this.firstRow = [];
    let count = 0;
    for (const starts of this.starts) {
      this.firstRow.push(count);
      count += starts.length;
    }
    this.count = count;
  }

  // The fields of row `index` (0: the header).
  fields(index) {
    let block = this.firstRow.length - 1;
    let low = 0;
    while (low < block) {  // the last block whose first row is at most index
      const middle = (low + block + 1) >> 1;
      if (this.firstRow[middle] <= index) {
        low = middle;
      } else {
        block = middle - 1;
      }
    }
    const starts = this.starts[block];
    const row = index - this.firstRow[block];
    const bytes = this.blocks[block];
    const start = starts[row];
    let end = row + 1 < starts.length ? starts[row + 1] : bytes.length;
    while (end > start && (bytes[end - 1] === newline || bytes[end - 1] === carriageReturn)) {
      end -= 1;
    }
    return splitRow(decoder.decode(bytes.subarray(start, end)), this.separator);
  }
}

// The value of a number the core wrote, for a chart's position only.
export function numberValue(text) {
  return Number(text.replace(',', '.'));
}
