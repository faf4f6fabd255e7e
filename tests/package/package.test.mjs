// The Debian package as a new user meets it: what it declares and holds, then
// installed with apt on this machine, started from its menu entry's command
// under the suite's X server, and purged again.
//
// Env: KORVEL_PACKAGE = the .deb to check; KORVEL_BUILD_DIR = a build tree
// with tests/korvel-test-close-window.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gunzipSync } from 'node:zlib';
import { after, before, describe, test } from 'node:test';

const ROOT = join(import.meta.dirname, '../..');
const DEB = process.env.KORVEL_PACKAGE;
const BUILD_DIR = process.env.KORVEL_BUILD_DIR ?? join(ROOT, 'build');
const CLOSE_WINDOW = join(BUILD_DIR, 'tests/korvel-test-close-window');
const PACKAGE = 'korvel-desktop-wallet';
const APP_ID = 'org.korvel.DesktopWallet';
const TITLE = 'KORVEL Treasury Terminal · Web3 Official Station';
const ICON_SIZES = [16, 32, 48, 64, 128, 256, 512];
const CLIENT_VERSION = /CLIENT_VERSION = '([^']+)'/.exec(readFileSync(join(ROOT, 'web/src/update/clientVersion.ts'), 'utf8'))[1];

function run(command, args, options = {}) {
  const result = spawnSync(command, args, { encoding: 'utf8', timeout: 180000, ...options });
  if (result.error) throw result.error;
  return result;
}

function ok(command, args, options) {
  const result = run(command, args, options);
  assert.equal(result.status, 0, `${command} ${args.join(' ')}:\n${result.stdout}\n${result.stderr}`);
  return result.stdout;
}

const SUDO = process.getuid() === 0 ? [] : ['sudo', '-n'];
const runAsRoot = (command, args) =>
  run(SUDO.length ? 'sudo' : command, SUDO.length ? ['-n', command, ...args] : args, {
    env: { ...process.env, DEBIAN_FRONTEND: 'noninteractive' },
  });
function asRoot(command, args) {
  const result = runAsRoot(command, args);
  assert.equal(result.status, 0, `${command} ${args.join(' ')}:\n${result.stdout}\n${result.stderr}`);
}

const installed = () => run('dpkg-query', ['-W', '-f=${Status}', PACKAGE]).stdout.includes('install ok installed');

// Width and height from a PNG's IHDR chunk.
function pngSize(file) {
  const bytes = readFileSync(file);
  assert.equal(bytes.toString('latin1', 1, 4), 'PNG', `${file} is not a PNG`);
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

// The [Desktop Entry] group as a map.
function desktopEntry(file) {
  const entry = new Map();
  let inGroup = false;
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    if (line.startsWith('[')) inGroup = line === '[Desktop Entry]';
    else if (inGroup && /^[A-Za-z0-9-]+=/.test(line)) entry.set(line.slice(0, line.indexOf('=')), line.slice(line.indexOf('=') + 1));
  }
  return entry;
}

const xWindows = () =>
  (run('xwininfo', ['-root', '-tree'], { env: { ...process.env, LC_ALL: 'C.UTF-8' } }).stdout ?? '')
    .split('\n')
    .map((line) => /^\s*(0x[0-9a-f]+) "(.*)": \(/.exec(line))
    .filter(Boolean)
    .map(([, id, title]) => ({ id, title }));

async function waitFor(what, check, timeout = 30000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 200));
  }
}

describe('the package file', { skip: !DEB && 'KORVEL_PACKAGE is not set' }, () => {
  const field = (name) => ok('dpkg-deb', ['-f', DEB, name]).trim();
  let unpacked;
  before(() => {
    unpacked = mkdtempSync(join(tmpdir(), 'korvel-deb-'));
    ok('dpkg-deb', ['-x', DEB, unpacked]);
  });
  after(() => rmSync(unpacked, { recursive: true, force: true }));

  test('names the program, its version and the libraries it runs on', () => {
    assert.equal(field('Package'), PACKAGE);
    assert.equal(field('Architecture'), run('dpkg', ['--print-architecture']).stdout.trim());
    // The page compares its own version with the published one: a package
    // whose version differs from the page's would offer itself as an update.
    assert.match(field('Version'), new RegExp(`^${CLIENT_VERSION.replaceAll('.', '\\.')}-\\d+$`));
    const depends = new Set(field('Depends').split(',').map((d) => d.trim().split(/[\s(]/)[0]));
    for (const library of ['libc6', 'libstdc++6', 'libgtk-3-0', 'libwebkit2gtk-4.1-0', 'libsoup-3.0-0', 'libssl3', 'libsqlite3-0', 'libglib2.0-0', 'bubblewrap', 'xdg-dbus-proxy']) {
      assert.ok(depends.has(library), `Depends lacks ${library}: ${[...depends].join(', ')}`);
    }
    // The page's own fonts are Latin only; its Chinese text needs a system font.
    assert.ok(field('Depends').split(', ').includes('fonts-noto-cjk | fonts-wqy-microhei'), field('Depends'));
    assert.match(field('Maintainer'), /^[^<>]+ <[^@\s]+@[^>\s]+>$/);
  });

  test('holds the release program, menu entry, icons, metainfo, copyright, changelog and manual page, owned by root, and nothing else', () => {
    const entries = ok('dpkg-deb', ['-c', DEB])
      .trim()
      .split('\n')
      .map((line) => line.split(/\s+/))
      .map((cols) => ({ mode: cols[0], owner: cols[1], path: cols.at(-1).replace(/^\./, '') }));
    for (const { owner, path } of entries) assert.equal(owner, 'root/root', path);
    const files = entries.filter((e) => e.mode.startsWith('-'));
    const expected = new Map([
      [`/usr/bin/${PACKAGE}`, '-rwxr-xr-x'],
      [`/usr/share/applications/${APP_ID}.desktop`, '-rw-r--r--'],
      [`/usr/share/metainfo/${APP_ID}.metainfo.xml`, '-rw-r--r--'],
      [`/usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg`, '-rw-r--r--'],
      [`/usr/share/doc/${PACKAGE}/copyright`, '-rw-r--r--'],
      [`/usr/share/doc/${PACKAGE}/changelog.Debian.gz`, '-rw-r--r--'],
      [`/usr/share/man/man1/${PACKAGE}.1.gz`, '-rw-r--r--'],
      [`/usr/share/lintian/overrides/${PACKAGE}`, '-rw-r--r--'],
      ...ICON_SIZES.map((n) => [`/usr/share/icons/hicolor/${n}x${n}/apps/${APP_ID}.png`, '-rw-r--r--']),
    ]);
    assert.deepEqual(new Map(files.map((e) => [e.path, e.mode])), expected);
  });

  test('Debian\'s checker finds no error in it', () => {
    const result = run('lintian', ['--fail-on', 'error', '--tag-display-limit', '0', DEB]);
    assert.equal(result.status, 0, `lintian:\n${result.stdout}`);
    for (const tag of ['no-copyright-file', 'no-changelog', 'no-manual-page']) assert.doesNotMatch(result.stdout, new RegExp(` ${tag}\\b`));
  });

  test('its copyright covers every package the page is built from; its changelog names this version', () => {
    const copyright = readFileSync(join(unpacked, `usr/share/doc/${PACKAGE}/copyright`), 'utf8');
    const { dependencies } = JSON.parse(readFileSync(join(ROOT, 'web/package.json'), 'utf8'));
    for (const name of Object.keys(dependencies)) {
      assert.ok(copyright.includes(`web/node_modules/${name}/*`), `the copyright file says nothing about ${name}`);
    }
    assert.doesNotMatch(copyright, /@[A-Z_]+@/, 'a placeholder was left in the copyright file');
    const changelog = gunzipSync(readFileSync(join(unpacked, `usr/share/doc/${PACKAGE}/changelog.Debian.gz`))).toString('utf8');
    assert.equal(/^\S+ \(([^)]+)\)/.exec(changelog)?.[1], field('Version'));
    assert.match(changelog, new RegExp(`^ -- ${field('Maintainer').replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}  `, 'm'));
  });

  test('the program is the stripped release build, tied to no build tree and without remote control', () => {
    const program = join(unpacked, 'usr/bin', PACKAGE);
    const dynamic = ok('readelf', ['-d', program]);
    assert.doesNotMatch(dynamic, /\((RPATH|RUNPATH)\)/);
    const sections = ok('readelf', ['-S', '-W', program]);
    assert.doesNotMatch(sections, /\.debug_info|\.symtab/);
    const bytes = readFileSync(program);
    assert.equal(bytes.indexOf(ROOT), -1, 'the program embeds the source tree path');
    // The test build accepts a WebDriver through --automation; users' never.
    assert.equal(bytes.indexOf('--automation'), -1, 'the program is the automation build');
  });
});

// Installing changes this machine, so it runs only where it can be undone:
// as root (or with password-less sudo), and never over a copy that the
// machine's owner installed.
function installSkipReason() {
  if (!DEB) return 'KORVEL_PACKAGE is not set';
  if (SUDO.length && spawnSync('sudo', ['-n', 'true']).status !== 0) return 'needs root or password-less sudo';
  if (installed()) return `${PACKAGE} is already installed on this machine; not touching it`;
  if (!process.env.DISPLAY) return 'needs an X server (run under xvfb-run)';
  return false;
}

describe('installed with apt, started, purged', { skip: installSkipReason() }, () => {
  const home = mkdtempSync(join(tmpdir(), 'korvel-package-home-'));
  let files = [];
  before(() => {
    // Tests download nothing: the declared dependencies are installed by
    // setup already, so apt's plan must hold this one new package only.
    const install = ['install', '-y', '-q', '-o', 'DPkg::Lock::Timeout=120', '--no-install-recommends', DEB];
    const plan = ok('apt-get', ['--simulate', ...install]);
    assert.deepEqual(plan.match(/^Inst \S+/gm), [`Inst ${PACKAGE}`], plan);
    asRoot('apt-get', install);
    files = ok('dpkg', ['-L', PACKAGE])
      .trim()
      .split('\n')
      .filter((path) => statSync(path).isFile());
  });
  after(() => {
    if (installed()) runAsRoot('apt-get', ['purge', '-y', '-q', '-o', 'DPkg::Lock::Timeout=120', PACKAGE]);
    rmSync(home, { recursive: true, force: true });
  });

  test('menu entry and metainfo validate and name the installed program and icons', () => {
    const desktopFile = `/usr/share/applications/${APP_ID}.desktop`;
    const metainfoFile = `/usr/share/metainfo/${APP_ID}.metainfo.xml`;
    ok('desktop-file-validate', [desktopFile]);
    ok('appstreamcli', ['validate', '--no-net', metainfoFile]);

    const entry = desktopEntry(desktopFile);
    const program = entry.get('Exec').split(' ')[0];
    assert.equal(run('sh', ['-c', `command -v ${program}`], { env: { PATH: '/usr/local/bin:/usr/bin:/bin' } }).stdout.trim(), `/usr/bin/${PACKAGE}`);
    assert.equal(entry.get('Icon'), APP_ID);
    for (const size of ICON_SIZES) {
      assert.deepEqual(pngSize(`/usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png`), [size, size]);
    }

    const metainfo = readFileSync(metainfoFile, 'utf8');
    assert.match(metainfo, new RegExp(`<launchable type="desktop-id">${APP_ID}\\.desktop</launchable>`));
    assert.match(metainfo, new RegExp(`<release version="${CLIENT_VERSION.replaceAll('.', '\\.')}"`));
    assert.match(metainfo, new RegExp(`<binary>${program}</binary>`));
  });

  test('starts as the menu entry says, opens its window with the entry\'s window class, and exits 0 when closed', async () => {
    const entry = desktopEntry(`/usr/share/applications/${APP_ID}.desktop`);
    // A desktop session's environment, reduced to what the program may use.
    const env = { PATH: '/usr/local/bin:/usr/bin:/bin', HOME: home, LANG: 'C.UTF-8' };
    for (const name of ['DISPLAY', 'XAUTHORITY']) if (process.env[name]) env[name] = process.env[name];
    // The entry's command has no field codes: split it as the launcher does.
    const [program, ...args] = entry.get('Exec').split(' ');
    const child = spawn(program, args, { env, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    child.stdout.on('data', (d) => (output += d));
    child.stderr.on('data', (d) => (output += d));
    const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
    try {
      const window = await waitFor('the window', () => xWindows().find((w) => w.title === TITLE));
      const wmClass = run('xprop', ['-id', window.id, 'WM_CLASS']).stdout;
      assert.match(wmClass, new RegExp(`"${entry.get('StartupWMClass')}"`), 'StartupWMClass does not match the window');
      assert.ok(existsSync(join(home, '.korvel', 'cache.db')), 'no transaction cache in the data directory');
      // The web view keeps its storage in memory: nothing of the page on disk,
      // however long the page has been open.
      await new Promise((r) => setTimeout(r, 2000));
      for (const dir of [join('.local/share', APP_ID), join('.cache', APP_ID), '.local/share/webkitgtk', '.cache/webkitgtk']) {
        assert.ok(!existsSync(join(home, dir)), `web view data in ~/${dir}`);
      }
      assert.equal(run(CLOSE_WINDOW, ['KORVEL Treasury Terminal']).status, 0, 'the close tool found no window');
      const code = await Promise.race([exited, new Promise((r) => setTimeout(() => r('timeout'), 15000))]);
      assert.equal(code, 0, output);
    } finally {
      // The program and its web processes, however the test ended.
      if (child.exitCode === null) process.kill(-child.pid, 'SIGKILL');
    }
  });

  test('purging removes every installed file and leaves the user\'s wallet data alone', () => {
    assert.ok(files.length > 0);
    asRoot('apt-get', ['purge', '-y', '-q', '-o', 'DPkg::Lock::Timeout=120', PACKAGE]);
    assert.equal(installed(), false);
    assert.deepEqual(files.filter((path) => existsSync(path)), []);
    assert.ok(existsSync(join(home, '.korvel', 'cache.db')), 'uninstalling touched the home directory');
  });
});
