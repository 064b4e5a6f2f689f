// The page's benchmark, in headless Chromium (Debian's, driven by
// playwright-core from web/node_modules):
//
// 1. the time from navigation to the first table (a material in the
//    address), cold (a fresh browser each time) and warm (the page reloaded);
// 2. 100,000 materials x 11 humidities from a dropped file to the csv ready
//    for download, against `permittivity -f csv` on the same file writing a
//    file, as a ratio;
// 3. the page's size, whole and gzipped.
//
// Usage (as `cmake --build build/web --target page_benchmark` runs it):
//   PAGE=permittivity.html CHROMIUM=chromium NATIVE_PROGRAM=permittivity \
//   ARTEFACTS=DIR node bench/page_benchmark.mjs
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { loadCore } from '../web/src/core.js';
import { dropFiles, launch, openPage } from '../web/tests/browser/harness.mjs';
import { generatedMaterials } from '../web/tests/materials.mjs';

const rounds = 7;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
// The report's numbers are the core's texts too: four significant digits for
// times, three for the ratio, every digit for byte counts.
const core = await loadCore(readFileSync(process.env.PAGE_CORE));
const text = (value, digits = 4) => core.numberText(value, digits);

async function firstTable(page) {
  await page.waitForFunction(() => performance.getEntriesByName('table-shown').length > 0);
  return page.evaluate(() => performance.getEntriesByName('table-shown')[0].startTime);
}

const fragment = '#eps1=2.5&eps2=0.1';
const cold = [];
const warm = [];
for (let round = 0; round < rounds; round += 1) {
  const browser = await launch();
  const { page } = await openPage(browser, { fragment });
  cold.push(await firstTable(page));
  await page.reload();
  await page.waitForSelector('body[data-ready]');
  warm.push(await firstTable(page));
  await browser.close();
}

const folder = mkdtempSync(join(tmpdir(), 'page-benchmark-'));
const materials = join(folder, 'materials.txt');
writeFileSync(materials, generatedMaterials(100_000));
const nativeTimes = [];
for (let round = 0; round < rounds; round += 1) {
  const start = process.hrtime.bigint();
  const run = spawnSync('sh', ['-c', `"$0" -f csv materials.txt > rows.csv`, process.env.NATIVE_PROGRAM], { cwd: folder });
  nativeTimes.push(Number(process.hrtime.bigint() - start) / 1e6);
  if (run.status !== 0) {
    throw new Error(`the program failed: ${run.stderr}`);
  }
}
const browser = await launch();
const pageTimes = [];
const convertedTimes = [];
const shownTimes = [];
const bytes = readFileSync(materials);
for (let round = 0; round < rounds; round += 1) {
  const { page, context } = await openPage(browser);
  await page.evaluate(() => performance.clearMarks());
  await dropFiles(page, [{ name: 'materials.txt', bytes }]);
  await page.waitForSelector('#files-result:not([hidden])', { timeout: 120_000 });
  const [converted, ready, shown] = await page.evaluate(() => ['rows-converted', 'rows-ready', 'rows-shown']
    .map((name) => performance.getEntriesByName(name)[0].startTime -
      performance.getEntriesByName('files-dropped')[0].startTime));
  convertedTimes.push(converted);
  pageTimes.push(ready);
  shownTimes.push(shown);
  await context.close();
}
await browser.close();
rmSync(folder, { recursive: true });

const html = readFileSync(process.env.PAGE);
console.log(`| measure, median of ${rounds} | time |`);
console.log('|---|---|');
console.log(`| first table, cold (a fresh browser) | ${text(median(cold))} ms |`);
console.log(`| first table, warm (reloaded) | ${text(median(warm))} ms |`);
console.log(`| 100,000 materials x 11, dropped file to the csv (page) | ${text(median(pageTimes))} ms |`);
console.log(`| of which the core's run over the file, in wasm | ${text(median(convertedTimes))} ms |`);
console.log(`| the same, until the rows and chart are shown | ${text(median(shownTimes))} ms |`);
console.log(`| permittivity -f csv on the same file, to a file (native) | ${text(median(nativeTimes))} ms |`);
console.log(`| ratio page / native | ${text(median(pageTimes) / median(nativeTimes), 3)} |`);
console.log(`| the page: ${text(html.length, 0)} bytes, ${text(gzipSync(html, { level: 9 }).length, 0)} gzipped | |`);
