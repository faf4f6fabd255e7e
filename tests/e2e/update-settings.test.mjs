// The update check and the Settings tab in the real window against the
// devnet's update hosts: the header badge, the update dialog opened from the
// header and from Settings, and the masked backup text with its reveal control.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { byTestId, importWallet, launchApp, openTab, pageText as text, press, waitFor } from './harness.mjs';
import { elementId } from './webdriver.mjs';
import * as devnet from '../../devnet/lib/testing.mjs';

const MANIFEST_HOSTS = ['web', 'gateway'];

const present = (session, css) => session.execute('return !!document.querySelector(arguments[0])', [css]);
// Which theme accent ('neon', 'emerald', ...) the element's text is drawn in,
// as the window computes it; null for any other colour.
const accentOf = (session, css) =>
  session.execute(
    `const shown = getComputedStyle(document.querySelector(arguments[0])).color;
     const probe = document.body.appendChild(document.createElement('span'));
     const match = ['neon', 'cyan', 'emerald', 'amber', 'danger'].find((name) => {
       probe.style.color = 'var(--accent-' + name + ')';
       return getComputedStyle(probe).color === shown;
     });
     probe.remove();
     return match ?? null;`,
    [css],
  );

async function setManifests(manifest) {
  for (const host of MANIFEST_HOSTS) await devnet.setManifest(host, manifest);
}

// What the open dialog says: target version, pill and notes.
const dialog = (session) =>
  session.execute(`const d = document.querySelector('[data-testid=update-dialog]');
    return d && { target: d.querySelector('[data-testid=update-target-version]').textContent,
      pill: d.querySelector('.status-pill').textContent,
      notes: [...d.querySelectorAll('[data-testid=update-note]')].map((n) => n.textContent),
      install: !!d.querySelector('[data-testid=update-install]') };`);

async function waitForDialog(session) {
  return waitFor(() => dialog(session), { what: 'the update dialog', timeout: 30000 });
}

// The dialog fades in, and WebDriver's element text is empty while it does,
// so the button is picked out by the page's own text.
async function dismissDialog(session) {
  const dismiss = await session.execute(
    'return [...document.querySelectorAll("[data-testid=update-dialog] button")].find((b) => b.textContent === "稍后提醒")',
  );
  await session.click(elementId(dismiss));
  await waitFor(async () => !(await present(session, byTestId('update-dialog'))), { what: 'the dialog to close' });
}

describe('update check and settings in the real window', () => {
  let app;
  let session;

  before(async () => {
    devnet.state();
    // The hosts' standard manifest offers a newer release than the client's.
    await setManifests(devnet.seedData.defaultManifest());
    app = await launchApp();
    session = app.session;
    // The first balance sync ends with a message of its own; the checks'
    // messages are read after it.
    await importWallet(session, devnet.TEST_MNEMONIC, 'settings-password');
  });
  after(async () => {
    await app?.close();
    await setManifests(devnet.seedData.defaultManifest());
  });

  test('the start check shows the badge; the header button and the badge open the dialog', async () => {
    const badge = await waitFor(() => text(session, byTestId('update-badge')), { what: 'the update badge', timeout: 30000 });
    assert.equal(badge, '发现新版本 v1.5.0');

    await press(session, byTestId('update-check-button'));
    assert.deepEqual(await waitForDialog(session), {
      target: 'v1.5.0',
      pill: '可升级',
      notes: devnet.seedData.defaultManifest().notes,
      install: true,
    });
    await waitFor(async () => (await text(session, byTestId('status-line'))) === '发现新版本 v1.5.0，已就绪', { what: 'the check message' });
    assert.equal(await session.execute('return document.querySelector("[data-testid=status-icon]").dataset.level'), 'quantum');
    await dismissDialog(session);

    // The badge opens the dialog on the last record, without a new check.
    await press(session, byTestId('update-badge'));
    assert.equal((await waitForDialog(session)).target, 'v1.5.0');
    assert.equal(await text(session, byTestId('status-line')), '发现新版本 v1.5.0，已就绪');
    await dismissDialog(session);
  });

  const cases = [
    {
      name: 'the same version as the client',
      manifest: { version: '1.4.0', notes: ['同版本'] },
      target: 'v1.4.0',
      update: false,
      notes: ['同版本'],
      status: '当前已是最新版本 (v1.4.0)',
    },
    {
      name: 'a newer version with notes as one text',
      manifest: { version: '1.10.0', notes: '第一条\n\n第二条' },
      target: 'v1.10.0',
      update: true,
      notes: ['第一条', '第二条'],
      status: '发现新版本 v1.10.0，已就绪',
    },
  ];
  for (const { name, manifest, target, update, notes, status } of cases) {
    test(`Settings checks again: ${name}`, async () => {
      await setManifests(manifest);
      await openTab(session, 'settings');
      await press(session, byTestId('settings-check-updates'));
      assert.deepEqual(await waitForDialog(session), { target, pill: update ? '可升级' : '已是最新', notes, install: update });
      await waitFor(async () => (await text(session, byTestId('status-line'))) === status, { what: `the message ${status}` });
      await dismissDialog(session);

      assert.equal(await text(session, byTestId('settings-target-version')), target);
      assert.equal(await accentOf(session, byTestId('settings-target-version')), update ? 'neon' : 'emerald');
      assert.equal(await text(session, byTestId('update-badge')), update ? `发现新版本 ${target}` : null);
      assert.equal(await present(session, byTestId('settings-open-changelog')), update);
      if (update) {
        await press(session, byTestId('settings-open-changelog'));
        assert.equal((await waitForDialog(session)).target, target);
        await dismissDialog(session);
      }
    });
  }

  test('the about paragraph names the product, its brand owner and its developer, in both languages', async () => {
    const { branding } = devnet.profile();
    await openTab(session, 'settings');
    const about = {};
    for (const lang of ['zh', 'en']) {
      about[lang] = await text(session, byTestId('about-paragraph'));
      await press(session, byTestId('lang-switch'));
    }
    assert.deepEqual(about, { zh: branding.aboutZh, en: branding.aboutEn });
    for (const paragraph of Object.values(about)) {
      for (const name of ['KORVEL Premium Wallet', branding.brandOwner, branding.developer]) assert.ok(paragraph.includes(name), `${name} in ${paragraph}`);
    }
    assert.match(about.en, /premium decentralised digital-asset terminal/);
    assert.match(about.en, /digital audio assets, music-rights NFT playback, staking, bridging and governance/);
  });

  test('the backup phrase is masked, shown by the reveal control, and masked again when the tab is reopened', async () => {
    const phrase = devnet.TEST_MNEMONIC;
    const masked = '•'.repeat(phrase.length);
    await openTab(session, 'settings');
    assert.equal(await text(session, byTestId('backup-text')), masked);

    await press(session, byTestId('backup-reveal'));
    assert.equal(await text(session, byTestId('backup-text')), phrase);
    await press(session, byTestId('backup-reveal'));
    assert.equal(await text(session, byTestId('backup-text')), masked);

    await press(session, byTestId('backup-reveal'));
    assert.equal(await text(session, byTestId('backup-text')), phrase);
    await openTab(session, 'dashboard');
    await openTab(session, 'settings');
    assert.equal(await text(session, byTestId('backup-text')), masked);
  });
});
