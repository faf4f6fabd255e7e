// Runs the real wallet window under the X server of the suite (xvfb-run) and
// hands tests a WebDriver session on it. Each app gets a fresh temporary HOME
// and its own WebKitWebDriver, since the driver passes its environment on.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Session } from './webdriver.mjs';

const buildDir = process.env.KORVEL_BUILD_DIR ?? join(import.meta.dirname, '../../build');
// The end-to-end build talks to the devnet (its deployment profile).
export const APP = process.env.KORVEL_E2E_APP ?? join(buildDir, 'e2e/korvel-desktop-wallet-automation');
export const BUILD_DIR = buildDir;

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function waitFor(predicate, { timeout = 15000, interval = 100, what = 'condition' } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await predicate();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what} (last: ${last?.message ?? JSON.stringify(last)})`);
    await sleep(interval);
  }
}

export function makeHome() {
  return mkdtempSync(join(tmpdir(), 'korvel-e2e-home-'));
}

// Starts the app in `home` (a fresh one by default) and returns
// { session, home, close() }. close() ends the session and the driver.
export async function launchApp({ home = makeHome(), keepHome = false, app = APP, env = {} } = {}) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: { ...process.env, HOME: home, ...env },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let driverLog = '';
  driver.stderr.on('data', (d) => (driverLog += d));
  const base = `http://127.0.0.1:${port}`;
  await waitFor(() => fetch(`${base}/status`).then((r) => r.ok), { what: 'WebKitWebDriver', timeout: 30000 });
  let session;
  try {
    session = await Session.create(base, {
      'webkitgtk:browserOptions': { binary: app, args: ['--automation'] },
    });
    await session.setTimeouts({ script: 120000 });
    await waitFor(() => session.execute('return document.readyState === "complete" && !!window.korvelHost'), {
      what: 'the page to load',
      timeout: 60000,
    });
  } catch (error) {
    driver.kill('SIGKILL');
    throw new Error(`${error.message}\n${driverLog}`);
  }
  return {
    session,
    home,
    async close() {
      try {
        await session.delete();
      } catch {
        // the app may already be gone
      }
      driver.kill('SIGTERM');
      await new Promise((r) => (driver.exitCode !== null ? r() : driver.once('exit', r)));
      // The app's sandboxed web processes may outlive it for a moment.
      if (!keepHome) rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    },
  };
}

// Calls a host command from the page, as the page does; resolves with
// { ok: answer } or { error: text }.
export function invoke(session, command, args = {}) {
  return session.executeAsync(
    `const [command, args, done] = arguments;
     window.korvelHost.invoke(command, args).then((v) => done({ ok: v }), (e) => done({ error: e, type: typeof e }));`,
    [command, args],
  );
}

// Titles and geometry of the top-level windows, as the X server sees them.
export function xWindows() {
  const out = spawnSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' }).stdout ?? '';
  return out
    .split('\n')
    .map((line) => /^\s*(0x[0-9a-f]+) "(.*)": \(.*\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)/.exec(line))
    .filter(Boolean)
    .map(([, id, title, w, h, x, y]) => ({ id, title, width: +w, height: +h, x: +x, y: +y }));
}

// Text content of the element matching `css`, or null.
export function textOf(session, css) {
  return session.execute('const e = document.querySelector(arguments[0]); return e ? e.innerText : null;', [css]);
}

// Clicks the first button whose visible text contains `label`.
export async function clickButton(session, label) {
  const found = await session.execute(
    `const label = arguments[0];
     const b = [...document.querySelectorAll('button')].find((x) => x.innerText.includes(label));
     if (!b) return false; b.scrollIntoView(); return true;`,
    [label],
  );
  if (!found) throw new Error(`no button labelled ${label}`);
  const buttons = await session.findAll('button');
  for (const id of buttons) {
    if ((await session.text(id)).includes(label)) return session.click(id);
  }
  throw new Error(`no button labelled ${label}`);
}

// Clicks the element matching `css`.
export async function press(session, css) {
  return session.click(await session.find(css));
}

// Types into the input matching `css` the way a user does.
export async function typeInto(session, css, text) {
  const element = await session.find(css);
  await session.clear(element);
  return session.type(element, text);
}

// ---- the page, as the scenarios walk it ---------------------------------------

export const byTestId = (id) => `[data-testid="${id}"]`;

// textContent of the element matching `css`, or null.
export function pageText(session, css) {
  return session.execute('const e = document.querySelector(arguments[0]); return e ? e.textContent : null;', [css]);
}

// The onboarding card's view ("unlock", "welcome", "backup", "import"), or
// null once the main screen is shown.
export function onboardingView(session) {
  return session.execute('const e = document.querySelector("[data-testid=onboarding]"); return e ? e.dataset.view : null;');
}

export async function waitForView(session, view, timeout = 30000) {
  await waitFor(async () => (await onboardingView(session)) === view, { what: `the ${view} view`, timeout });
}

// Presses a tab's navigation button and waits until the content area shows
// that tab; the tab's loader starts on that render.
export async function openTab(session, tab) {
  await press(session, `button[data-tab="${tab}"]`);
  await waitFor(async () => (await session.execute('return document.querySelector(".content").dataset.tab')) === tab, {
    what: `the ${tab} tab`,
  });
}

// From the welcome view, imports `secret` (phrase or key) under `password`
// the way a user does, accepts the success alert and waits for the main
// screen and, unless told otherwise (a secret that derives no account starts
// no sync), for the end of its first balance sync.
export async function importWallet(session, secret, password = 'import-password', { firstSync = true } = {}) {
  await waitForView(session, 'welcome');
  await press(session, byTestId('import-button'));
  await waitForView(session, 'import');
  await typeInto(session, byTestId('import-text'), secret);
  await typeInto(session, byTestId('password-input'), password);
  await press(session, byTestId('confirm-import-button'));
  const alert = await waitFor(() => session.alertText(), { what: 'the import alert', timeout: 60000 });
  await session.acceptAlert();
  if (alert !== '钱包导入成功！') throw new Error(`the import ended with the alert ${JSON.stringify(alert)}`);
  await waitFor(() => session.execute('return !!document.querySelector("[data-testid=navigation]")'), { what: 'the main screen' });
  if (!firstSync) return;
  await waitFor(async () => (await pageText(session, byTestId('status-line'))) === '余额与链上状态同步完成', { what: 'the first sync', timeout: 60000 });
}
