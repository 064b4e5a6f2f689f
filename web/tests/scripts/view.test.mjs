import { test } from 'node:test';
import assert from 'node:assert/strict';
import { maxScrollHeight, visibleRows } from '../../src/view.js';

test('a short table is drawn whole and scrolls row by row', () => {
  assert.deepEqual(visibleRows({ rowCount: 5, rowHeight: 20, viewHeight: 400, scrollTop: 0 }),
    { height: 100, first: 0, count: 5 });
  assert.deepEqual(visibleRows({ rowCount: 1000, rowHeight: 20, viewHeight: 400, scrollTop: 2000 }),
    { height: 20000, first: 100, count: 21 });
  assert.deepEqual(visibleRows({ rowCount: 0, rowHeight: 20, viewHeight: 400, scrollTop: 0 }),
    { height: 0, first: 0, count: 0 });
});

test('a table taller than a browser allows reaches its first and last rows', () => {
  const table = { rowCount: 1_100_001, rowHeight: 24, viewHeight: 480 };
  const top = visibleRows({ ...table, scrollTop: 0 });
  assert.equal(top.height, maxScrollHeight);
  assert.equal(top.first, 0);
  const bottom = visibleRows({ ...table, scrollTop: maxScrollHeight - table.viewHeight });
  assert.equal(bottom.first + bottom.count, table.rowCount);
  assert.ok(bottom.count >= table.viewHeight / table.rowHeight);
});
