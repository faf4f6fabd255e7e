// The real window: start-up, the app origin, the bridge and the fatal
// start-up failures, as a user meets them.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { BUILD_DIR, invoke, launchApp, makeHome, waitFor, xWindows } from './harness.mjs';

const RELEASE_APP = join(BUILD_DIR, 'korvel-desktop-wallet');
const CLOSE_WINDOW = join(BUILD_DIR, 'tests/korvel-test-close-window');
const TITLE = 'KORVEL Treasury Terminal \u00b7 Web3 Official Station';

function sqlite(db, sql) {
  return spawnSync('sqlite3', [db, sql], { encoding: 'utf8' });
}

describe('a first start in the real window', () => {
  let app;
  before(async () => {
    app = await launchApp();
  });
  after(() => app?.close());

  test('opens one centred 1024x740 window with the product title', async () => {
    const windows = xWindows().filter((w) => w.title === TITLE);
    assert.equal(windows.length, 1, JSON.stringify(xWindows()));
    const rect = await app.session.windowRect();
    assert.equal(rect.width, 1024);
    assert.equal(rect.height, 740);
    const screen = spawnSync('xdpyinfo', { encoding: 'utf8' }).stdout.match(/dimensions:\s+(\d+)x(\d+)/);
    assert.equal(rect.x, Math.floor((+screen[1] - 1024) / 2));
    assert.equal(rect.y, Math.floor((+screen[2] - 740) / 2));
  });

  // The page's policy lets it fetch nothing from its own origin, so the files
  // are checked the way the view itself loads them.
  test('loads the page from the application origin', async () => {
    const { session } = app;
    assert.equal(await session.url(), 'korvel-app://localhost/index.html');
    const loaded = () =>
      session.executeAsync(`const done = arguments[0];
        const logo = new Image();
        logo.onload = () => done(report(logo.naturalWidth));
        logo.onerror = () => done(report(0));
        logo.src = '/logo.png';
        function report(logoWidth) {
          return { type: document.contentType, head: document.head.outerHTML, rendered: document.getElementById('root').childElementCount > 0,
                   scripts: [...document.querySelectorAll('script[type=module]')].map((s) => s.src), logoWidth };
        }`);
    // Right after its first paint the page starts loading its other parts,
    // which adds their preload links to the head in one go; the heads are
    // compared once those are in.
    const settled = async () => { const page = await loaded(); return page.rendered && page.head.includes('as="script"') && page; };
    const index = await waitFor(settled, { what: 'the rendered page' });
    assert.equal(index.type, 'text/html');
    // Module scripts run only when served with a script type.
    assert.ok(index.scripts.length > 0 && index.scripts.every((s) => s.startsWith('korvel-app://localhost/assets/')), index.scripts.join());
    assert.ok(index.logoWidth > 0);

    await session.navigate('korvel-app://localhost/');
    const root = await waitFor(settled, { what: 'the page at /' });
    assert.equal(root.head, index.head);

    await session.navigate('korvel-app://localhost/no-such-file.js');
    assert.equal(await session.execute('return document.body.innerText.trim()'), 'Not found: /no-such-file.js');

    await session.navigate('korvel-app://localhost/index.html');
    await waitFor(() => session.execute('return document.readyState === "complete" && !!window.korvelHost'), { what: 'the page again' });
  });

  test('first command creates the data directory and finds no wallet', async () => {
    assert.deepEqual(await invoke(app.session, 'check_wallet_exists'), { ok: false });
    assert.ok(existsSync(join(app.home, '.korvel')));
  });

  test('unknown commands and bad arguments are rejected with a text', async () => {
    assert.deepEqual(await invoke(app.session, 'unlock'), { error: 'command unlock not found', type: 'string' });
    const missing = await invoke(app.session, 'cache_transaction', {});
    assert.equal(missing.type, 'string');
    assert.match(missing.error, /`tx`.*`cache_transaction`/);
  });

  test('the cache database holds an empty transaction table', () => {
    const db = join(app.home, '.korvel', 'cache.db');
    const result = sqlite(db, "SELECT count(*) FROM tx_history; SELECT sql FROM sqlite_master WHERE name='tx_history';");
    assert.equal(result.status, 0, result.stderr);
    const [count, ...schema] = result.stdout.trim().split('\n');
    assert.equal(count, '0');
    assert.match(schema.join(' '), /tx_hash TEXT PRIMARY KEY/);
  });

  test('answers reach the page as the host wrote them, whatever their characters', async () => {
    // Plain ASCII, Chinese, a character outside the BMP, quotes and backslashes.
    const tx = { tx_hash: '0xé1', from_address: '0xF', to_address: '0xT', amount: '1.5 KVL(原生) 🎵 "q" \\ x', timestamp: 5, status: 'Success' };
    assert.deepEqual(await invoke(app.session, 'cache_transaction', { tx }), { ok: 'Transaction cached successfully' });
    assert.deepEqual(await invoke(app.session, 'get_cached_transactions'), { ok: [tx] });
  });

  test('the view never leaves the application origin', async () => {
    await app.session.execute(`location.href = 'file:///etc/passwd';`);
    await app.session.execute(`document.body.insertAdjacentHTML('beforeend', '<a id="x" href="data:text/html,hi">x</a>'); document.getElementById('x').click();`);
    const opened = await app.session.execute(`return window.open('file:///etc/hostname') === null;`);
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await app.session.url(), 'korvel-app://localhost/index.html');
    assert.equal(opened, true);
    assert.equal(xWindows().filter((w) => w.title.startsWith('KORVEL')).length, 1);
  });
});

describe('start-up failures and exit', () => {
  const runApp = (env, options = {}) =>
    spawnSync(RELEASE_APP, [], { env: { PATH: process.env.PATH, ...env }, encoding: 'utf8', timeout: 20000, ...options });

  test('a cache.db that is not a database stops start-up before any window', () => {
    const home = makeHome();
    mkdirSync(join(home, '.korvel'));
    writeFileSync(join(home, '.korvel', 'cache.db'), 'not a database, only some text to fill the header page');
    const result = runApp({ HOME: home, DISPLAY: process.env.DISPLAY });
    rmSync(home, { recursive: true, force: true });
    assert.notEqual(result.status, 0);
    assert.match(result.stderr, /^Failed to initialize SQLite database cache: file is not a database/);
  });

  test('a file in place of ~/.korvel: the operating system\'s text alone, before any window', () => {
    const home = makeHome();
    writeFileSync(join(home, '.korvel'), 'a file where the data directory belongs');
    const result = runApp({ HOME: home, DISPLAY: process.env.DISPLAY });
    rmSync(home, { recursive: true, force: true });
    assert.notEqual(result.status, 0);
    assert.equal(result.stderr, 'Not a directory\n');
  });

  test('no display: non-zero exit, cache already created', () => {
    const home = makeHome();
    const result = runApp({ HOME: home });
    const created = existsSync(join(home, '.korvel', 'cache.db'));
    rmSync(home, { recursive: true, force: true });
    assert.notEqual(result.status, 0);
    assert.ok(result.stderr.length > 0);
    assert.ok(created);
  });

  test('no home directory at all: "Failed to get home dir"', (t) => {
    if (process.getuid() !== 0) return t.skip('needs root to run as a user without a passwd entry');
    const result = spawnSync('setpriv', ['--reuid=54321', '--regid=54321', '--clear-groups', RELEASE_APP], {
      env: { PATH: process.env.PATH, HOME: '' },
      encoding: 'utf8',
      timeout: 20000,
    });
    assert.notEqual(result.status, 0);
    assert.equal(result.stderr.trim(), 'Failed to get home dir');
  });

  test('closing the window ends the program with status 0', async () => {
    const home = makeHome();
    const child = spawn(RELEASE_APP, [], { env: { ...process.env, HOME: home }, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (d) => (stderr += d));
    const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
    // A program that ends before its window shows fails the test at once,
    // and either failure carries what the program printed.
    const shown = waitFor(() => xWindows().some((w) => w.title === TITLE), { what: 'the window', timeout: 60000 }).then(
      () => 'shown',
      (error) => error.message,
    );
    const outcome = await Promise.race([shown, exited.then((code) => `ended with status ${code} before its window showed`)]);
    assert.equal(outcome, 'shown', `${outcome}; its error output: ${stderr}`);
    await new Promise((r) => setTimeout(r, 500));
    // WM_NAME carries the title in Latin-1, so match its ASCII start.
    assert.equal(spawnSync(CLOSE_WINDOW, ['KORVEL Treasury Terminal']).status, 0);
    const code = await Promise.race([exited, new Promise((r) => setTimeout(() => r('timeout'), 10000))]);
    if (code === 'timeout') child.kill('SIGKILL');
    // The sandboxed web process may still be winding down and writing its
    // caches for a moment after the program itself has ended.
    rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    assert.equal(code, 0, stderr);
  });
});
