// The core as the page calls it, in node: the same texts as the console
// program on the same inputs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { loadCore } from '../../src/core.js';
import { nativeTable, runNative } from '../native.mjs';

const core = await loadCore(readFileSync(process.env.PAGE_CORE));
const joined = (blocks) => Buffer.concat(blocks.map((block) => Buffer.from(block)));

test('numbers are written as printf writes them, ties to even', () => {
  const cases = [
    [10.03125, 6, false, '10.0312'],  // a tie: JavaScript's toPrecision gives 10.0313
    [10.09375, 6, false, '10.0938'],
    [0.1, 0, false, '0.1'],
    [2.5, 6, true, '2,5'],
    [1e21, 0, false, '1e+21'],
    [1e-5, 0, false, '1e-05'],
    [123456789, 0, false, '123456789'],
    [0.30000000000000004, 0, false, '0.30000000000000004'],
  ];
  for (const [value, digits, comma, text] of cases) {
    assert.equal(core.numberText(value, digits, comma), text, `${value} with ${digits}`);
  }
});

test('one material gives the console table', () => {
  const cases = [
    [{ real: '2.5', loss: '0.1' }, [], '2.5 0.1\n'],
    [{ real: '2,5', loss: '0,1', decimalComma: true }, ['--decimal-comma'], '2,5 0,1\n'],
    [{ real: '4', loss: '0', humidities: '0:100:25', digits: 3 }, ['--humidity=0:100:25', '--digits=3'], '4 0\n'],
    [{ real: '-1e-3', loss: '7.25', humidities: '35,65,75.3', digits: 0 }, ['--humidity=35,65,75.3', '--digits=all'], '-1e-3 7.25\n'],
  ];
  for (const [typed, args, input] of cases) {
    const { table, messages } = core.table(typed);
    assert.deepEqual(messages, { real: '', loss: '', humidities: '' });
    assert.equal(table, nativeTable(args, input), JSON.stringify(typed));
  }
  // At 0 % the permittivity is as read, and the root of 4 is 2.
  assert.match(core.table({ real: '4', loss: '0' }).table, /\n0\t\t4\t0\t\t2\t0\n/);
});

test('a value that is not a number gives the program\'s message', () => {
  const cases = [
    [{ real: '2.5x', loss: '0.1' }, 'real', '2.5x 0.1\n', []],
    [{ real: '2.5', loss: '1e999' }, 'loss', '2.5 1e999\n', []],
    [{ real: '2.5', loss: '0,1' }, 'loss', '2.5 0,1\n', []],
    [{ real: '2.5', loss: '0.1', decimalComma: true }, 'real', '2.5 0.1\n', ['--decimal-comma']],
  ];
  for (const [typed, field, input, args] of cases) {
    const { table, messages } = core.table(typed);
    assert.equal(table, '');
    const { stderr } = runNative(args, { input });
    assert.equal(`permittivity: ${messages[field]}\n`, stderr, JSON.stringify(typed));
  }
  assert.match(core.table({ real: '', loss: '1' }).messages.real, /^eps' is missing: /);
});

test('files give the rows and the messages of permittivity -f csv and -f tsv', () => {
  const folder = mkdtempSync(join(tmpdir(), 'page-core-'));
  try {
    const files = {
      'samples.csv': 'name,eps1,eps2\n"dry, sand",2.5,0.1\nwet,x,0.3\nwater,80,5\n',
      'bad.txt': 'a b\n1 2\n3\n4 5 6\n',
      'comma.txt': 'eps1;eps2;note\n2,5;0,1;"a ""b"""\n',
      'vna.txt': 'instrument X\n2026-12-21\nf;e1;tand\n1e9;2.5;0.04\n2e9;2.4;bad\n',
    };
    for (const [name, text] of Object.entries(files)) {
      writeFileSync(join(folder, name), text);
    }
    const cases = [
      ['samples.csv', { format: 'csv' }, ['-f', 'csv']],
      ['samples.csv', { format: 'tsv', digits: 4, humidities: '0:100:20' }, ['-f', 'tsv', '--digits=4', '--humidity=0:100:20']],
      ['bad.txt', { format: 'csv', delimiter: ' ' }, ['-f', 'csv', '--delimiter=space']],
      ['comma.txt', { format: 'csv', decimalComma: 'both' }, ['-f', 'csv', '--decimal-comma']],
      ['comma.txt', { format: 'tsv', decimalComma: 'in' }, ['-f', 'tsv', '--decimal-comma=in']],
      ['samples.csv', { format: 'csv', decimalComma: 'out', decimalPoint: true, byteOrderMark: true },
        ['-f', 'csv', '--decimal-comma=out', '--decimal-point', '--byte-order-mark']],
      ['samples.csv', { format: 'csv', columns: 'eps2,eps1' }, ['-f', 'csv', '--columns=eps2,eps1']],
      ['samples.csv', { format: 'csv', columns: '3,9' }, ['-f', 'csv', '--columns=3,9']],
      ['vna.txt', { format: 'csv', skip: 2, columns: 'e1,tan:tand' }, ['-f', 'csv', '--skip=2', '--columns=e1,tan:tand']],
    ];
    for (const [name, options, args] of cases) {
      const path = join(folder, name);
      const page = core.convert([{ name, bytes: readFileSync(path) }], options);
      const native = runNative(args, { file: path });
      const label = `${name} ${args.join(' ')}`;
      assert.equal(joined(page.blocks).toString(), native.stdout.toString(), label);
      assert.equal(page.messages, native.stderr, label);
      assert.equal(page.allRead, native.status === 0, label);
    }
  } finally {
    rmSync(folder, { recursive: true });
  }
});

test('humidities and columns that cannot be read are refused as the command line refuses them', () => {
  const cases = [
    [{ humidities: '0:100:0' }, 'humidities', '--humidity=0:100:0'],
    [{ humidities: '101' }, 'humidities', '--humidity=101'],
    [{ humidities: '5,x' }, 'humidities', '--humidity=5,x'],
    [{ columns: '3' }, 'columns', '--columns=3'],
    [{ columns: '0,1' }, 'columns', '--columns=0,1'],
  ];
  for (const [options, refused, option] of cases) {
    const page = core.convert([], options);
    assert.equal(page.refused, refused, option);
    const { stderr } = runNative(['-f', 'csv', option]);
    const prefix = refused === 'humidities' ? '--humidity: ' : '';
    assert.ok(stderr.startsWith(`permittivity: ${prefix}${page.refusal}`), `${option}: ${stderr}`);
    if (refused === 'humidities') {
      assert.equal(core.table({ real: '1', loss: '1', ...options }).messages.humidities, page.refusal);
    }
  }
});
