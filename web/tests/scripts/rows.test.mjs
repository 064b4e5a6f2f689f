import { test } from 'node:test';
import assert from 'node:assert/strict';
import { rowStarts, Rows, splitRow, numberValue } from '../../src/rows.js';

const bytes = (text) => new TextEncoder().encode(text);

test('rows end at line ends outside quotes', () => {
  const cases = [
    ['a,b\n1,2\n', [0, 4]],
    ['a,b\r\n1,2\r\n', [0, 5]],
    ['a,b\n1,2', [0, 4]],  // the last row without its line end
    ['"x\ny",1\n2,3\n', [0, 8]],  // a line end inside a quoted field
    ['"x""\n""y",1\n2,3\n', [0, 12]],  // and between doubled quotes
    ['"a","b\n"\n"c\n\n",d\n', [0, 9]],
    ['', []],
  ];
  for (const [text, starts] of cases) {
    assert.deepEqual([...rowStarts(bytes(text))], starts, JSON.stringify(text));
  }
});

test('fields are unquoted as RFC 4180 quotes them', () => {
  const cases = [
    ['a,b,c', ',', ['a', 'b', 'c']],
    ['"a, b",2.5', ',', ['a, b', '2.5']],
    ['"say ""hi""",,x', ',', ['say "hi"', '', 'x']],
    ['"x\ny";1,5', ';', ['x\ny', '1,5']],
    ['a\t\tb', '\t', ['a', '', 'b']],
    ['a,', ',', ['a', '']],
    ['""', ',', ['']],
  ];
  for (const [text, separator, fields] of cases) {
    assert.deepEqual(splitRow(text, separator), fields, JSON.stringify(text));
  }
});

test('rows are found by number across blocks', () => {
  const rows = new Rows([bytes('h1,h2\n1,2\n'), bytes('3,4\r\n'), bytes('"5\n6",7\n8,9\n')], ',');
  assert.equal(rows.count, 5);
  assert.deepEqual([0, 1, 2, 3, 4].map((i) => rows.fields(i)),
    [['h1', 'h2'], ['1', '2'], ['3', '4'], ['5\n6', '7'], ['8', '9']]);
});

test('numbers are read with either decimal separator', () => {
  assert.equal(numberValue('2,5'), 2.5);
  assert.equal(numberValue('-1.25e-3'), -0.00125);
  assert.equal(numberValue('0.1'), 0.1);
});
