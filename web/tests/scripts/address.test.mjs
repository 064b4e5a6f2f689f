import { test } from 'node:test';
import assert from 'node:assert/strict';
import { addressFor, readAddress } from '../../src/address.js';

test('the inputs survive the address as typed', () => {
  const cases = [
    { eps1: '2.5', eps2: '0.1' },
    { eps1: '2,5', eps2: '1e-3', comma: '1' },
    { eps1: '-1.2e-3', eps2: '+0', rh: '0:100:5', digits: 'all' },
    { eps1: 'a b&c=d#e', eps2: '"x"' },  // what needs escaping
    {},
  ];
  for (const values of cases) {
    assert.deepEqual(readAddress(addressFor(values)), values, JSON.stringify(values));
  }
});

test('empty inputs and unknown keys stay out', () => {
  assert.equal(addressFor({ eps1: '2.5', eps2: '', rh: '' }), '#eps1=2.5');
  assert.equal(addressFor({}), '');
  assert.deepEqual(readAddress('#eps1=3&tracking=1&eps2=0.5'), { eps1: '3', eps2: '0.5' });
  assert.deepEqual(readAddress(''), {});
});
