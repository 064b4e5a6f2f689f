// The core, compiled to WebAssembly, as the page calls it: every table, row,
// message and number text the page shows comes from here. The module is a
// standalone wasm; this is its whole loader (no fetch, so it works from
// file:// and in node alike).

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The rows' formats of page_begin.
export const rowsFormat = { tsv: 1, csv: 2 };

// The C library's calls that the core links but never makes on these
// paths (it writes to no descriptor); each says so if it is ever made.
function unusedSystemCall(name) {
  return () => {
    throw new Error(`the core called ${name}, which the page does not provide`);
  };
}

// The system calls of a standalone wasm (WASI): an empty environment, which
// the C library reads when it starts, and nothing else.
function systemCalls(memory) {
  const calls = Object.fromEntries(['proc_exit', 'fd_close', 'fd_write', 'fd_seek']
    .map((name) => [name, unusedSystemCall(name)]));
  calls.environ_sizes_get = (countPointer, sizePointer) => {
    const view = new DataView(memory().buffer);
    view.setUint32(countPointer, 0, true);
    view.setUint32(sizePointer, 0, true);
    return 0;
  };
  calls.environ_get = () => 0;
  return calls;
}

// Instantiates the core from its bytes.
export async function loadCore(wasmBytes) {
  let rowsSink = null;
  const imports = {
    page: {
      rows(pointer, size) {
        rowsSink(new Uint8Array(instance.exports.memory.buffer, pointer, size).slice());
      },
    },
    env: { emscripten_notify_memory_growth() {} },
    wasi_snapshot_preview1: systemCalls(() => instance.exports.memory),
  };
  const { instance } = await WebAssembly.instantiate(wasmBytes, imports);
  const core = instance.exports;
  core._initialize();

  // Writes `parts` (strings or byte arrays) into the input buffer, NUL between.
  function setInput(parts) {
    const encoded = parts.map((part) => (typeof part === 'string' ? encoder.encode(part) : part));
    const size = encoded.reduce((sum, part) => sum + part.length, 0) + encoded.length - 1;
    const pointer = core.page_input(size);
    const memory = new Uint8Array(core.memory.buffer, pointer, size);
    let at = 0;
    for (const part of encoded) {
      memory.set(part, at);
      at += part.length + 1;  // the NUL is already there
    }
  }
  function resultBytes() {
    return new Uint8Array(core.memory.buffer, core.page_result(), core.page_result_size());
  }
  function resultText() {
    return decoder.decode(resultBytes());
  }

  return {
    // The text of a number with `digits` significant digits (0: all).
    numberText(value, digits, decimalComma = false) {
      core.page_number_text(value, digits, decimalComma ? 1 : 0);
      return resultText();
    },

    // One material as the console shows it: { table, messages: { real,
    // loss, humidities } }; the table is empty when a message is not.
    table({ real, loss, humidities = '', digits = -1, decimalComma = false }) {
      setInput([real, loss, humidities]);
      core.page_table(digits, decimalComma ? 1 : 0);
      const [table, realMessage, lossMessage, humidityMessage] = resultText().split('\0');
      return { table, messages: { real: realMessage, loss: lossMessage, humidities: humidityMessage } };
    },

    // A run over files as `permittivity -f FORMAT FILE...` makes it, with
    // the command line's options: the rows' bytes in blocks of whole rows,
    // the messages of the error stream, whether every line was read and the
    // rows of each material; or, for humidities or columns that cannot be
    // read, which of them (`refused`) and why (`refusal`). `decimalComma` is
    // 'both', 'in', 'out' or '' as --decimal-comma[=in|out] says it.
    convert(files, { format = 'csv', humidities = '', columns = '', delimiter = null, digits = -1,
      decimalComma = '', decimalPoint = false, skip = 0, byteOrderMark = false }) {
      setInput([humidities, columns]);
      const humidityCount = core.page_begin(rowsFormat[format], digits,
        ['', 'both', 'in', 'out'].indexOf(decimalComma), decimalPoint ? 1 : 0,
        delimiter === null ? -1 : delimiter.charCodeAt(0), skip, byteOrderMark ? 1 : 0);
      if (humidityCount === 0) {
        const [refused, refusal] = resultText().split('\0');
        return { refused, refusal };
      }
      const blocks = [];
      rowsSink = (block) => blocks.push(block);
      try {
        for (const { name, bytes } of files) {
          setInput([name, bytes]);
          core.page_read();
        }
        const allRead = core.page_finish() === 1;
        return { blocks, messages: resultText(), allRead, humidityCount };
      } finally {
        rowsSink = null;
      }
    },
  };
}
