// The core's bits in the page equal the console program's: the csv of
// 100,000 generated materials, dropped on the page, is byte for byte the
// output of permittivity -f csv on the same file.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { downloaded, dropFiles, openPage, testSession } from './harness.mjs';
import { runNative } from '../native.mjs';
import { generatedMaterials } from '../materials.mjs';

const materialCount = 100_000;
const session = testSession();

test(`${materialCount} generated materials give the bytes of permittivity -f csv`, async () => {
  const path = join(session.folder, 'materials.txt');
  writeFileSync(path, generatedMaterials(materialCount));
  const native = runNative(['-f', 'csv'], { file: path });
  const rows = native.stdout.toString().split('\n').length - 2;
  assert.equal(rows, materialCount * 11);

  const { page, context, errors } = await openPage(session.browser);
  await dropFiles(page, [{ name: 'materials.txt', bytes: readFileSync(path) }]);
  await page.waitForSelector('#files-result:not([hidden])', { timeout: 120_000 });
  // Negative losses are warned of, as the program warns of them.
  assert.equal(await page.textContent('#messages'), native.stderr);
  const download = await downloaded(page);
  assert.equal(download.bytes.length, native.stdout.length);
  assert.ok(download.bytes.equals(native.stdout), 'the same bytes');
  assert.deepEqual(errors, []);
  await context.close();
  // For the closing note: what was compared.
  // Each row holds five numbers computed: eps', eps'', tan_delta, n', n''.
  console.log(`compared ${materialCount} materials, ${rows} rows, ${rows * 5} numbers computed, ` +
    `${native.stdout.length} bytes: equal`);
});
