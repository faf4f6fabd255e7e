// The local history with many cached transfers, in the real window against
// the devnet: it draws only the rows in view, yet scrolling reaches every
// row, in the host's order and with the same cells, and its six columns fit
// the window's own size in both languages.
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { isDeepStrictEqual } from 'node:util';
import { launchApp, press, typeInto, waitFor } from './harness.mjs';
import { cachedTransfer, homeWithHistory } from './history.mjs';

const ROWS = 800;
const byTestId = (id) => `[data-testid="${id}"]`;
const shortHash = (hash) => hash.slice(0, 10) + '...' + hash.slice(56);
const shortAddress = (address) => address.slice(0, 6) + '...' + address.slice(38);

describe('a long history in the real window', () => {
  let app;
  let home;
  before(async () => {
    const prepared = homeWithHistory(ROWS);
    home = prepared.home;
    app = await launchApp({ home, keepHome: true });
    await waitFor(() => app.session.execute('return !!document.querySelector("[data-testid=unlock-button]")'), { what: 'the unlock form' });
    await typeInto(app.session, byTestId('password-input'), prepared.password);
    await press(app.session, byTestId('unlock-button'));
    await waitFor(() => app.session.execute('return document.querySelector("[data-testid=history-table] tbody tr[data-tx-hash]") !== null'), {
      what: 'the history rows',
      timeout: 60000,
    });
  });
  after(async () => {
    await app?.close();
    if (home) rmSync(home, { recursive: true, force: true });
  });

  test('draws a window of rows, and scrolling reaches every row in order with its cells', async () => {
    // Scrolls the history from top to bottom a view at a time, noting each
    // row drawn (hash and cells) and the most rows drawn at once. After each
    // scroll it waits until the rows drawn cover the view (they follow the
    // scroll event within a frame or two).
    const seen = await app.session.executeAsync(`const done = arguments[0];
      const table = document.querySelector('[data-testid=history-table]');
      const scroller = table.parentElement;
      const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      const covered = () => {
        const drawn = table.querySelectorAll('tbody tr[data-tx-hash]');
        const view = scroller.getBoundingClientRect();
        return drawn.length > 0 && drawn[0].getBoundingClientRect().top <= view.top + table.tHead.offsetHeight &&
          drawn[drawn.length - 1].getBoundingClientRect().bottom >= view.bottom - 2;
      };
      (async () => {
        const rows = new Map();
        let mostDrawn = 0;
        for (let top = 0; ; top += scroller.clientHeight - 40) {
          scroller.scrollTop = top;
          for (let waited = 0; !covered(); waited += 1) {
            if (waited === 100) throw new Error('no rows drawn in view at ' + scroller.scrollTop);
            await frame();
          }
          const drawn = [...table.querySelectorAll('tbody tr[data-tx-hash]')];
          mostDrawn = Math.max(mostDrawn, drawn.length);
          for (const row of drawn) rows.set(row.dataset.txHash, [...row.cells].map((cell) => cell.textContent));
          if (scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight) break;
        }
        return { order: [...rows.keys()], cells: Object.fromEntries(rows), mostDrawn, declared: Number(table.dataset.rows) };
      })().then(done, (error) => done({ failed: String(error) }));`);
    assert.equal(seen.failed, undefined, seen.failed);
    assert.equal(seen.declared, ROWS);
    assert.ok(seen.mostDrawn < 60, `${seen.mostDrawn} rows drawn at once`);

    const expected = Array.from({ length: ROWS }, (_, i) => cachedTransfer(ROWS - 1 - i)); // newest first
    assert.deepEqual(seen.order, expected.map((tx) => tx.tx_hash));
    for (const tx of [expected[0], expected[ROWS >> 1], expected[ROWS - 1]]) {
      const [hash, from, to, amount, , status] = seen.cells[tx.tx_hash];
      assert.deepEqual([hash, from, to, amount, status.trim()], [
        shortHash(tx.tx_hash),
        shortAddress(tx.from_address),
        shortAddress(tx.to_address),
        tx.amount,
        tx.status,
      ]);
    }
  });

  test('all six columns fit the 1024x740 window in both languages, nothing cut or scrolled sideways', async () => {
    for (const lang of ['zh', 'en']) {
      if ((await app.session.execute('return document.querySelector(".app-root").dataset.lang')) !== lang) {
        await press(app.session, byTestId('lang-switch'));
      }
      const fit = await app.session.execute(`
        const table = document.querySelector('[data-testid=history-table]');
        const scroller = table.parentElement;
        const box = scroller.getBoundingClientRect();
        const row = table.querySelector('tbody tr[data-tx-hash]');
        const cells = [...table.tHead.rows[0].cells, ...row.cells];
        return {
          window: [innerWidth, innerHeight],
          sideways: scroller.scrollWidth > scroller.clientWidth || document.querySelector('.main-column').scrollWidth > document.querySelector('.main-column').clientWidth,
          outside: cells.filter((cell) => cell.getBoundingClientRect().right > box.right + 0.5).map((cell) => cell.textContent),
          cut: cells.filter((cell) => cell.scrollWidth > cell.clientWidth).map((cell) => cell.textContent),
        };`);
      assert.deepEqual(fit, { window: [1024, 740], sideways: false, outside: [], cut: [] }, `in ${lang}`);
    }
  });

  // The host reads the history on a worker thread while the window answers
  // everything else: every call still gets its own answer, the reads come
  // back in the order asked, and a read asked after a write sees it.
  test('calls made while the history is read each get their own answer', async () => {
    const added = cachedTransfer(ROWS);
    const { answers, order } = await app.session.executeAsync(
      `const [added, done] = arguments;
       const order = [];
       const call = (label, command, args) =>
         window.korvelHost.invoke(command, args).then(
           (value) => (order.push(label), { ok: value }),
           (error) => (order.push(label), { error }),
         );
       Promise.all([
         call('first read', 'get_cached_transactions'),
         call('exists', 'check_wallet_exists'),
         call('write', 'cache_transaction', { tx: added }),
         call('second read', 'get_cached_transactions'),
         call('unknown', 'no_such_command'),
         call('third read', 'get_cached_transactions'),
       ]).then((answers) => done({ answers, order }));`,
      [added],
    );
    const [first, exists, write, second, unknown, third] = answers;
    const stored = Array.from({ length: ROWS }, (_, i) => cachedTransfer(ROWS - 1 - i)); // newest first
    // The first read may run before or after the write that was asked after it.
    assert.ok(
      isDeepStrictEqual(first, { ok: stored }) || isDeepStrictEqual(first, { ok: [added, ...stored] }),
      `first read: ${first.ok?.length} rows, ${first.error ?? ''}`,
    );
    assert.deepEqual(exists, { ok: true });
    assert.deepEqual(write, { ok: 'Transaction cached successfully' });
    assert.deepEqual(second, { ok: [added, ...stored] });
    assert.deepEqual(unknown, { error: 'command no_such_command not found' });
    assert.deepEqual(third, second);
    const reads = order.filter((label) => label.endsWith('read'));
    assert.deepEqual(reads, ['first read', 'second read', 'third read']);
  });
});
