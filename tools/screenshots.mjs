// Takes the README's screenshots from the real window: the automation build
// (the devnet profile) driven through WebDriver, under the X server that
// tools/screenshots.sh starts. Usage: node tools/screenshots.mjs OUTDIR
//
// What a new user sees, in order: the welcome screen (in Chinese, as the
// page starts); the dashboard after importing the devnet's test phrase and
// sending one transfer, in English and in Chinese; the staking tab with the
// seeded positions; the update dialog that the devnet's announced release
// opens from the header badge.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { launchApp, sleep, waitFor } from '../tests/e2e/harness.mjs';
import * as devnet from '../devnet/lib/testing.mjs';

const outDir = resolve(process.argv[2] ?? join(import.meta.dirname, '../docs/screenshots'));
const PASSWORD = 'screenshot-password';
const RECIPIENT = '0x70997970C51812dc3A010C7d01b50e0d17dc79C8'; // devnet account 1
const byTestId = (id) => `[data-testid="${id}"]`;

const present = (session, css) => session.execute('return !!document.querySelector(arguments[0])', [css]);
const count = (session, css) => session.execute('return document.querySelectorAll(arguments[0]).length', [css]);
const text = (session, css) =>
  session.execute('const e = document.querySelector(arguments[0]); return e ? e.textContent : null;', [css]);

async function press(session, css) {
  await waitFor(() => present(session, css), { what: css, timeout: 30000 });
  await session.click(await session.find(css));
}

async function typeInto(session, css, value) {
  const element = await session.find(css);
  await session.clear(element);
  await session.type(element, value);
}

async function shot(session, name) {
  // Let transitions, spinners and the status line settle first.
  await sleep(800);
  const file = join(outDir, `${name}.png`);
  writeFileSync(file, await session.screenshot());
  console.log(`screenshots: ${file}`);
}

async function main() {
  devnet.state(); // fails with the fix when the devnet is not up
  mkdirSync(outDir, { recursive: true });
  const app = await launchApp();
  try {
    const { session } = app;
    await waitFor(() => session.execute('return document.querySelector("[data-testid=onboarding]")?.dataset.view === "welcome"'), {
      what: 'the welcome view',
    });
    await shot(session, 'onboarding');

    await press(session, byTestId('import-button'));
    await typeInto(session, byTestId('import-text'), devnet.TEST_MNEMONIC);
    await typeInto(session, byTestId('password-input'), PASSWORD);
    await press(session, byTestId('confirm-import-button'));
    await waitFor(() => session.alertText(), { what: 'the import alert' });
    await session.acceptAlert();
    await waitFor(() => present(session, byTestId('navigation')), { what: 'the main screen' });
    await press(session, byTestId('lang-switch'));

    // One real transfer, so that the history shows what the wallet sent. It
    // stays on the devnet: reverting a snapshot here would also undo whatever
    // else happened on a devnet that others use meanwhile.
    await waitFor(async () => (await text(session, byTestId('status-line')))?.includes('synchronized'), {
      what: 'the first sync',
      timeout: 30000,
    });
    await typeInto(session, byTestId('transfer-recipient'), RECIPIENT);
    await typeInto(session, byTestId('transfer-amount'), '250');
    await press(session, byTestId('send-button'));
    await waitFor(() => count(session, `${byTestId('history-table')} tbody tr[data-tx-hash]`), {
      what: 'the transfer in the history',
      timeout: 60000,
    });
    await waitFor(async () => (await text(session, byTestId('status-line')))?.includes('synchronized'), {
      what: 'the sync after the transfer',
      timeout: 30000,
    });
    await shot(session, 'dashboard');
    // The same screen in the language the page starts in.
    await press(session, byTestId('lang-switch'));
    await waitFor(() => session.execute('return document.querySelector(".app-root").dataset.lang === "zh"'), { what: 'the Chinese page' });
    await shot(session, 'dashboard-zh');
    await press(session, byTestId('lang-switch'));

    await press(session, 'button[data-tab="staking"]');
    await waitFor(async () => (await count(session, byTestId('stake-row'))) >= 4, { what: 'the staking positions', timeout: 30000 });
    await shot(session, 'staking');

    await press(session, byTestId('update-badge'));
    await waitFor(() => present(session, byTestId('update-dialog')), { what: 'the update dialog' });
    await shot(session, 'update-dialog');
  } finally {
    await app.close();
  }
}

main().catch((error) => {
  console.error(`screenshots: ${error.stack ?? error}`);
  process.exit(1);
});
