// The page: one material's table and chart, and measurement files read into
// rows, a chart and a download. Every number text on it comes from the core
// (core.js); this file only moves texts between the core and the page.
import uPlot from 'uplot';
import deflatedWasm from 'core-wasm';
import { loadCore } from './core.js';
import { addressFor, readAddress } from './address.js';
import { numberValue, Rows } from './rows.js';
import { visibleRows } from './view.js';
import { chartOptions, materialSeries } from './charts.js';

const element = (id) => document.getElementById(id);

// The wasm is inlined deflated, in base64.
async function wasmBytes() {
  const deflated = Uint8Array.from(atob(deflatedWasm), (character) => character.charCodeAt(0));
  const inflated = new Blob([deflated]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  return new Response(inflated).arrayBuffer();
}

const core = await loadCore(await wasmBytes());

// The options every part of the page shares, as the core takes them.
function sharedOptions() {
  const digits = element('digits').value;
  return {
    humidities: element('humidities').value,
    digits: digits === '' ? -1 : digits === 'all' ? 0 : Number(digits),
    decimalComma: element('decimal-comma').checked,
  };
}

// The digits a value under the pointer is written with: those of the
// texts it was read from.
function valueDigits(options, table) {
  if (options.digits >= 0) {
    return options.digits;
  }
  return table ? 6 : 0;
}

function showMessage(id, text) {
  const output = element(id);
  output.textContent = text;
  output.closest('.field, section')?.classList.toggle('has-message', text !== '');
}

// Charts are drawn anew for each result, as wide as their box.
function drawCharts(box, charts) {
  for (const old of box.querySelectorAll('.uplot')) {
    old.remove();
  }
  box.charts?.forEach((chart) => chart.destroy());
  box.charts = charts.map(({ options, data }) => {
    const width = Math.max(260, Math.min(box.clientWidth, 1100) / (box.clientWidth >= 720 ? 2 : 1) - 16);
    return new uPlot({ ...options, width, height: Math.round(width * 0.62) }, data, box);
  });
}

// The chart's number texts, as those of the rows it shows: `comma` when
// they are written with decimal commas.
function chartText(options, table, comma) {
  const digits = valueDigits(options, table);
  return {
    tick: (value) => core.numberText(value, 6, comma),
    value: (value) => core.numberText(value, digits, comma),
    humidity: (value) => core.numberText(value, 0, comma),
  };
}

// ---- One material

function updateMaterial() {
  const options = sharedOptions();
  const real = element('eps1').value;
  const loss = element('eps2').value;
  const result = element('material-result');
  const { table, messages } = core.table({ ...options, real, loss });
  showMessage('humidities-message', messages.humidities);
  showMessage('eps1-message', real !== '' || loss !== '' ? messages.real : '');
  showMessage('eps2-message', real !== '' || loss !== '' ? messages.loss : '');
  if (table === '') {
    result.hidden = true;
    return;
  }
  result.hidden = false;
  element('table').textContent = table;
  element('copy-status').textContent = '';
  // The rows after the echo and the two header lines: humidity, eps', eps'', n', n''.
  const rows = table.split('\n').slice(4).filter((line) => line !== '')
    .map((line) => line.split('\t').filter((field) => field !== ''));
  const column = (i) => rows.map((fields) => numberValue(fields[i]));
  drawCharts(element('material-charts'), materialSeries([{
    name: '',
    humidity: column(0), real: column(1), loss: column(2), indexReal: column(3), indexImaginary: column(4),
  }]).map((chart) => ({ options: chartOptions(chart, chartText(options, true, options.decimalComma)), data: chart.data })));
  performance.mark('table-shown');
}

async function copyTable() {
  const text = element('table').textContent;
  try {
    await navigator.clipboard.writeText(text);
    element('copy-status').textContent = 'Copied.';
  } catch {
    // No clipboard for this page (some browsers refuse it from file://):
    // the table is selected for Ctrl+C instead.
    getSelection().selectAllChildren(element('table'));
    element('copy-status').textContent = 'Selected: press Ctrl+C (or ⌘C) to copy.';
  }
}

// ---- The address

function writeAddress() {
  const options = element('digits').value;
  const fragment = addressFor({
    eps1: element('eps1').value,
    eps2: element('eps2').value,
    rh: element('humidities').value,
    digits: options,
    comma: element('decimal-comma').checked ? '1' : '',
  });
  if (fragment !== location.hash && !(fragment === '' && location.hash === '')) {
    history.replaceState(null, '', fragment === '' ? location.pathname + location.search : fragment);
  }
}

function readInputsFromAddress() {
  const values = readAddress(location.hash);
  element('eps1').value = values.eps1 ?? '';
  element('eps2').value = values.eps2 ?? '';
  element('humidities').value = values.rh ?? '';
  const digits = values.digits ?? '';
  element('digits').value = [...element('digits').options].some((o) => o.value === digits) ? digits : '';
  element('decimal-comma').checked = values.comma === '1';
  syncDelimiterChoices();
}

// ---- Measurement files

let files = [];       // { name, bytes } of the files last dropped or chosen
let run = null;       // the last run over them
let chartMaterials = [];  // the materials in the file chart, by number from 0

// The options of a run over files, as the command line says them: the
// decimal comma of the shared options is written, and read too unless the
// files are said to have full stops or commas of their own.
function fileOptions() {
  const shared = sharedOptions();
  const delimiter = element('delimiter').value;
  const fileDecimals = element('file-decimals').value;
  const written = shared.decimalComma;
  const read = fileDecimals === 'comma' || (fileDecimals === '' && written);
  return {
    ...shared,
    format: element('format').value,
    columns: element('columns').value,
    delimiter: delimiter === '' ? null : delimiter === 'tab' ? '\t' : delimiter === 'space' ? ' ' : delimiter,
    decimalComma: read && written ? 'both' : read ? 'in' : written ? 'out' : '',
    decimalPoint: fileDecimals === 'point',
    skip: Math.max(0, Math.floor(Number(element('skip').value)) || 0),
    byteOrderMark: element('byte-order-mark').checked,
  };
}

// A comma cannot separate the fields when it is the decimals' separator.
function syncDelimiterChoices() {
  const comma = element('decimal-comma').checked || element('file-decimals').value === 'comma';
  const option = element('delimiter').querySelector('option[value=","]');
  option.disabled = comma;
  if (comma && element('delimiter').value === ',') {
    element('delimiter').value = '';
  }
}

function commaWritten(options) {
  return options.decimalComma === 'both' || options.decimalComma === 'out';
}

function separatorOf(options) {
  if (options.format === 'tsv') {
    return '\t';
  }
  return commaWritten(options) ? ';' : ',';
}

function convertFiles() {
  if (files.length === 0) {
    return;
  }
  const options = fileOptions();
  const converted = core.convert(files, options);
  performance.mark('rows-converted');
  showMessage('columns-message', converted.refused === 'columns' ? converted.refusal : '');
  if (converted.refused) {
    if (converted.refused === 'humidities') {
      showMessage('humidities-message', converted.refusal);
    }
    return;
  }
  const type = options.format === 'csv' ? 'text/csv' : 'text/tab-separated-values';
  const blob = new Blob(converted.blocks, { type });
  performance.mark('rows-ready');
  if (run?.url) {
    URL.revokeObjectURL(run.url);
  }
  const stem = files.length === 1 ? `${files[0].name.replace(/\.[^.]*$/, '')}-permittivity` : 'permittivity';
  run = {
    blob,
    url: URL.createObjectURL(blob),
    fileName: `${stem}.${options.format}`,
    rows: new Rows(converted.blocks, separatorOf(options)),
    humidityCount: converted.humidityCount,
    options,
  };
  showRun(converted);
}

function showRun(converted) {
  element('files-result').hidden = false;
  const materialCount = Math.floor((run.rows.count - 1) / run.humidityCount);
  const names = files.map((file) => file.name).join(', ');
  element('files-summary').textContent =
    `${names}: ${core.numberText(materialCount, 0)} ${materialCount === 1 ? 'material' : 'materials'}` +
    `, ${core.numberText(run.rows.count - 1, 0)} rows.`;
  element('download').textContent = `Download ${run.fileName}`;
  element('messages-box').hidden = converted.messages === '';
  element('messages').textContent = converted.messages;
  element('chart-material').max = String(Math.max(materialCount, 1));
  chartMaterials = chartMaterials.filter((material) => material < materialCount);
  if (chartMaterials.length === 0 && materialCount > 0) {
    chartMaterials = [0];
  }
  const header = run.rows.fields(0);
  const head = element('rows').querySelector('thead');
  head.replaceChildren(rowElement(header, 'th'));
  drawRows(true);
  drawFileChart();
  performance.mark('rows-shown');
}

function rowElement(fields, cell) {
  const row = document.createElement('tr');
  for (const field of fields) {
    const item = document.createElement(cell);
    item.textContent = field;
    row.append(item);
  }
  return row;
}

const rowHeight = 24;  // px, as the style sets it

function drawRows(force = false) {
  const box = element('rows');
  const rowCount = run.rows.count - 1;
  const view = visibleRows({ rowCount, rowHeight, viewHeight: box.clientHeight - rowHeight, scrollTop: box.scrollTop });
  box.querySelector('.rows-space').style.height = `${view.height + rowHeight}px`;
  const table = box.querySelector('.rows-table');
  if (!force && table.dataset.first === String(view.first)) {
    return;
  }
  table.dataset.first = String(view.first);
  table.style.top = `${box.scrollTop}px`;
  const body = table.querySelector('tbody');
  const rows = [];
  for (let i = 0; i < view.count; i += 1) {
    const index = view.first + i + 1;
    const row = rowElement(run.rows.fields(index), 'td');
    row.dataset.material = String(Math.floor((index - 1) / run.humidityCount));
    rows.push(row);
  }
  body.replaceChildren(...rows);
}

// A material's rows as numbers for the chart, and its name: where it was
// read, with its carried fields.
function materialData(material) {
  const header = run.rows.fields(0);
  const column = (name) => header.indexOf(name);
  const first = 1 + material * run.humidityCount;
  const rows = [];
  for (let i = 0; i < run.humidityCount; i += 1) {
    rows.push(run.rows.fields(first + i));
  }
  const carried = rows[0].slice(2, column('eps1_0'));
  const values = (name) => rows.map((fields) => numberValue(fields[column(name)]));
  return {
    name: `${rows[0][0]}:${rows[0][1]}${carried.length ? `: ${carried.join(' | ')}` : ''}`,
    humidity: values('rh'),
    real: values('eps1'),
    loss: values('eps2'),
    indexReal: values('n'),
    indexImaginary: values('k'),
  };
}

function drawFileChart() {
  const box = element('file-charts');
  if (chartMaterials.length === 0) {
    drawCharts(box, []);
    return;
  }
  const charts = materialSeries(chartMaterials.map(materialData));
  drawCharts(box, charts.map((chart) => ({ options: chartOptions(chart, chartText(run.options, false, commaWritten(run.options))), data: chart.data })));
}

function chartMaterial(add) {
  const materialCount = Math.floor((run.rows.count - 1) / run.humidityCount);
  const material = Math.round(Number(element('chart-material').value)) - 1;
  if (!(material >= 0 && material < materialCount)) {
    return;
  }
  if (!add) {
    chartMaterials = [material];
  } else if (!chartMaterials.includes(material)) {
    chartMaterials = [...chartMaterials, material].slice(-6);
  }
  drawFileChart();
}

async function takeFiles(list) {
  performance.mark('files-dropped');
  files = await Promise.all([...list].map(async (file) => ({
    name: file.name,
    bytes: new Uint8Array(await file.arrayBuffer()),
  })));
  chartMaterials = [];
  convertFiles();
}

// ---- Wiring

function onOptionsChanged() {
  syncDelimiterChoices();
  updateMaterial();
  writeAddress();
  convertFiles();
}

for (const id of ['humidities', 'digits', 'decimal-comma']) {
  element(id).addEventListener(id === 'humidities' ? 'input' : 'change', onOptionsChanged);
}
for (const id of ['eps1', 'eps2']) {
  element(id).addEventListener('input', () => {
    updateMaterial();
    writeAddress();
  });
}
for (const id of ['columns', 'skip', 'delimiter', 'file-decimals', 'format', 'byte-order-mark']) {
  element(id).addEventListener('change', () => {
    syncDelimiterChoices();
    convertFiles();
  });
}
element('copy-table').addEventListener('click', copyTable);
element('file-input').addEventListener('change', (event) => takeFiles(event.target.files));
element('download').addEventListener('click', () => {
  const link = document.createElement('a');
  link.href = run.url;
  link.download = run.fileName;
  link.click();
});
element('rows').addEventListener('scroll', () => drawRows());
element('rows').addEventListener('click', (event) => {
  const row = event.target.closest('tr[data-material]');
  if (row) {
    element('chart-material').value = String(Number(row.dataset.material) + 1);
    chartMaterial(event.shiftKey || event.ctrlKey);
  }
});
element('chart-show').addEventListener('click', () => chartMaterial(false));
element('chart-add').addEventListener('click', () => chartMaterial(true));
element('chart-clear').addEventListener('click', () => {
  chartMaterials = [];
  drawFileChart();
});
window.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dragging');
});
window.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
window.addEventListener('drop', (event) => {
  event.preventDefault();
  document.body.classList.remove('dragging');
  if (event.dataTransfer?.files.length) {
    takeFiles(event.dataTransfer.files);
  }
});
window.addEventListener('hashchange', () => {
  readInputsFromAddress();
  updateMaterial();
  convertFiles();
});
let resizing = 0;
window.addEventListener('resize', () => {
  clearTimeout(resizing);
  resizing = setTimeout(() => {
    if (!element('material-result').hidden) {
      updateMaterial();
    }
    if (run) {
      drawRows(true);
      drawFileChart();
    }
  }, 100);
});

readInputsFromAddress();
updateMaterial();
document.body.dataset.ready = 'true';
