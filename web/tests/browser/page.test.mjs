// The page in headless Chromium, from file:// with the network off, against
// the console program on the same inputs.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { artefacts, downloaded, dropFiles, openPage, testSession, pageUrl } from './harness.mjs';
import { nativeTable, runNative } from '../native.mjs';

const session = testSession();

// A measurement file in the test's folder: its path and bytes.
function measurementFile(name, text) {
  const path = join(session.folder, name);
  writeFileSync(path, text);
  return { path, name, bytes: readFileSync(path) };
}

const samples = 'sample,eps1,eps2\n"dry sand",2.5,0.1\nclay,5.5,0.9\nwet sand,x,0.4\n"wood, oak",2.1,0.2\n';

// The pixels of the chart's canvas in each colour, by colour.
async function chartColours(page, selector, colours) {
  return page.$$eval(`${selector} canvas`, (canvases, wanted) => canvases.map((canvas) => {
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    const counts = Object.fromEntries(wanted.map((colour) => [colour, 0]));
    const rgb = wanted.map((colour) => [1, 3, 5].map((i) => parseInt(colour.slice(i, i + 2), 16)));
    for (let i = 0; i < data.length; i += 4) {
      rgb.forEach(([r, g, b], k) => {
        if (Math.abs(data[i] - r) < 8 && Math.abs(data[i + 1] - g) < 8 && Math.abs(data[i + 2] - b) < 8 && data[i + 3] > 200) {
          counts[wanted[k]] += 1;
        }
      });
    }
    return counts;
  }), colours);
}

describe('one material', () => {
  test('a typed material gives the console table and its charts, with no request', async () => {
    const { page, context, errors, requests } = await openPage(session.browser);
    await page.focus('#eps1');
    await page.keyboard.type('2.5');
    await page.focus('#eps2');
    await page.keyboard.type('0.1');
    assert.equal(await page.textContent('#table'), nativeTable([], '2.5 0.1\n'));
    assert.equal(await page.evaluate(() => location.hash), '#eps1=2.5&eps2=0.1');
    // Each chart has pixels of both its series: the real and the imaginary part.
    const counts = await chartColours(page, '#material-charts', ['#0072b2', '#d55e00']);
    assert.equal(counts.length, 2);
    for (const count of counts) {
      assert.ok(count['#0072b2'] > 100 && count['#d55e00'] > 100, JSON.stringify(counts));
    }
    // The values under the pointer are the table's, at 50 %.
    const over = page.locator('#material-charts .u-over').first();
    const box = await over.boundingBox();
    await over.hover({ position: { x: box.width / 2, y: box.height / 2 } });
    await page.waitForFunction(() => document.querySelector('#material-charts .u-legend .u-value').textContent !== '');
    const values = await page.$$eval('#material-charts .uplot:first-child .u-legend .u-value', (cells) => cells.map((cell) => cell.textContent));
    const row = nativeTable([], '2.5 0.1\n').split('\n').find((line) => line.startsWith('50\t'));
    assert.deepEqual(values, ['50', ...row.split('\t').filter((field) => field !== '').slice(1, 3)]);
    await page.screenshot({ path: join(artefacts, 'one-material.png'), fullPage: true });
    assert.deepEqual(errors, []);
    assert.deepEqual(requests, [pageUrl]);
    await context.close();
  });

  test('from a web server the page asks for itself alone and keeps nothing', async () => {
    const server = createServer((request, response) => {
      response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      response.end(readFileSync(process.env.PAGE));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const url = `http://127.0.0.1:${server.address().port}/permittivity.html`;
    try {
      const context = await session.browser.newContext();
      const page = await context.newPage();
      const requests = [];
      page.on('request', (request) => requests.push(request.url()));
      await page.goto(`${url}#eps1=2.5&eps2=0.1`);
      await page.waitForSelector('body[data-ready]');
      assert.equal(await page.textContent('#table'), nativeTable([], '2.5 0.1\n'));
      assert.deepEqual(requests, [`${url}#eps1=2.5&eps2=0.1`].map((address) => address.replace(/#.*/, '')));
      // Nothing kept: no cookie, nothing in the browser's storage.
      assert.deepEqual(await context.cookies(), []);
      assert.equal(await page.evaluate(() => localStorage.length + sessionStorage.length), 0);
      await context.close();
    } finally {
      server.close();
    }
  });

  test('the options and the address give the console table', async () => {
    const cases = [
      ['#eps1=4&eps2=1e-3&rh=0:100:25&digits=3', ['--humidity=0:100:25', '--digits=3'], '4 1e-3\n'],
      ['#eps1=2,5&eps2=0,25&comma=1&digits=all', ['--decimal-comma', '--digits=all'], '2,5 0,25\n'],
    ];
    for (const [fragment, args, typed] of cases) {
      const { page, context } = await openPage(session.browser, { fragment });
      assert.equal(await page.textContent('#table'), nativeTable(args, typed), fragment);
      await context.close();
    }
  });

  test('the table is copied as text', async () => {
    const { page, context } = await openPage(session.browser, { fragment: '#eps1=2.5&eps2=0.1' });
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.click('#copy-table');
    await page.waitForFunction(() => document.getElementById('copy-status').textContent !== '');
    // Copied, or selected for Ctrl+C where the browser keeps the clipboard from the page.
    const copied = (await page.textContent('#copy-status')) === 'Copied.'
      ? await page.evaluate(() => navigator.clipboard.readText())
      : await page.evaluate(() => getSelection().toString());
    assert.equal(copied, nativeTable([], '2.5 0.1\n'));
    await context.close();
  });

  test('a bad number gives the program\'s message beside its field, and no table', async () => {
    const { page, context } = await openPage(session.browser, { fragment: '#eps1=2.5&eps2=0.1' });
    await page.fill('#eps2', '0.1e');
    const { stderr } = runNative([], { input: '2.5 0.1e\n' });
    assert.equal(`permittivity: ${await page.textContent('#eps2-message')}\n`, stderr);
    assert.equal(await page.textContent('#eps1-message'), '');
    assert.equal(await page.isHidden('#material-result'), true);
    assert.equal(await page.getAttribute('#eps2', 'aria-describedby'), 'eps2-message');
    await page.fill('#humidities', '0:100:0');
    assert.match(await page.textContent('#humidities-message'), /./);
    await context.close();
  });
});

describe('measurement files', () => {
  test('a dropped file with a bad line gives the rows, the message and the download of -f csv', async () => {
    const file = measurementFile('samples.csv', samples);
    const native = runNative(['-f', 'csv'], { file: file.path });
    const { page, context, errors, requests } = await openPage(session.browser);
    await dropFiles(page, [file]);
    await page.waitForSelector('#files-result:not([hidden])');
    assert.equal(await page.textContent('#messages'), native.stderr);
    const lines = native.stdout.toString().split('\n');
    assert.deepEqual(await page.$$eval('#rows thead th', (cells) => cells.map((cell) => cell.textContent)),
      lines[0].split(','));
    assert.deepEqual(await page.$$eval('#rows tbody tr:first-child td', (cells) => cells.map((cell) => cell.textContent)),
      lines[1].replace('"dry sand"', 'dry sand').split(','));
    const download = await downloaded(page);
    assert.equal(download.name, 'samples-permittivity.csv');
    assert.ok(download.bytes.equals(native.stdout), 'the download is the bytes of permittivity -f csv');
    // Several materials overlaid in one chart, named in its legend.
    await page.fill('#chart-material', '3');
    await page.click('#chart-add');
    const legend = await page.$$eval('#file-charts .u-legend .u-label', (labels) => labels.map((l) => l.textContent));
    assert.ok(legend.includes("samples.csv:2: dry sand: eps'") && legend.includes("samples.csv:5: wood, oak: eps''"),
      legend.join(' / '));
    await page.screenshot({ path: join(artefacts, 'several-samples.png'), fullPage: true });
    assert.deepEqual(errors, []);
    assert.ok(requests.every((url) => url === pageUrl || url.startsWith('blob:')), requests.join(' '));
    await context.close();
  });

  test('the file\'s options give the bytes of the same command line', async () => {
    const file = measurementFile('export.txt', 'exported 2026\na;b;e1;e2\nx;1;2,5;0,1\ny;2;3,25;0,5\nz;3;1,5\n');
    const { page, context } = await openPage(session.browser);
    await page.check('#decimal-comma');
    await page.selectOption('#format', 'tsv');
    await page.selectOption('#delimiter', ';');
    await page.fill('#columns', 'e1,4');
    await page.fill('#skip', '1');
    await page.selectOption('#digits', '5');
    await page.fill('#humidities', '0:100:50');
    await page.setInputFiles('#file-input', file.path);
    await page.waitForSelector('#files-result:not([hidden])');
    const native = runNative(['-f', 'tsv', '--decimal-comma', '--delimiter=;', '--columns=e1,4', '--skip=1', '--digits=5',
      '--humidity=0:100:50'], { file: file.path });
    const download = await downloaded(page);
    assert.ok(download.bytes.equals(native.stdout), download.bytes.toString());
    assert.equal(await page.textContent('#messages'), native.stderr);
    await context.close();
  });
});

describe('people', () => {
  test('the keyboard alone reaches every control', async () => {
    const { page, context } = await openPage(session.browser, { fragment: '#eps1=2.5&eps2=0.1' });
    await dropFiles(page, [measurementFile('samples.csv', samples)]);
    await page.waitForSelector('#files-result:not([hidden])');
    const controls = await page.$$eval('input, select, button, [tabindex="0"]', (items) => items
      .filter((item) => !item.disabled && item.getClientRects().length > 0 || item.type === 'file')
      .map((item) => item.id));
    const reached = new Set();
    for (let i = 0; i < 60; i += 1) {
      await page.keyboard.press('Tab');
      reached.add(await page.evaluate(() => document.activeElement.id));
    }
    assert.deepEqual(controls.filter((id) => !reached.has(id)), []);
    // Every field has a label.
    const unlabelled = await page.$$eval('input, select', (items) => items
      .filter((item) => item.labels.length === 0).map((item) => item.id));
    assert.deepEqual(unlabelled, []);
    await context.close();
  });

  test('a material\'s table and charts print on one page', async () => {
    const { page, context } = await openPage(session.browser, { fragment: '#eps1=2.5&eps2=0.1' });
    await page.emulateMedia({ media: 'print' });
    const pdf = await page.pdf({ format: 'A4' });
    assert.equal(pdf.toString('latin1').match(/\/Type\s*\/Page[^s]/g).length, 1);
    await context.close();
  });

  test('a phone\'s width shows the page without scrolling sideways', async () => {
    const { page, context } = await openPage(session.browser, { fragment: '#eps1=2.5&eps2=0.1', width: 390, height: 844 });
    await dropFiles(page, [measurementFile('samples.csv', samples)]);
    await page.waitForSelector('#files-result:not([hidden])');
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(overflow <= 0, `${overflow} px too wide`);
    await page.screenshot({ path: join(artefacts, 'phone.png'), fullPage: true });
    await context.close();
  });
});
