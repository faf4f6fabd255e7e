// What the window hands to the desktop, seen by a default browser that only
// records: the update dialog's install step opens the release's download
// address (from its timer, without a click), and no file:, data: or
// javascript: address ever leaves the window, however the page asks.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { recordingBrowser } from './fixtures.mjs';
import { byTestId, importWallet, launchApp, press, sleep, waitFor, xWindows } from './harness.mjs';
import { elementId } from './webdriver.mjs';
import * as devnet from '../../devnet/lib/testing.mjs';

const MANIFEST_HOSTS = ['web', 'gateway'];

async function setManifests(manifest) {
  for (const host of MANIFEST_HOSTS) await devnet.setManifest(host, manifest);
}

describe('addresses handed to the desktop', () => {
  let app;
  let session;
  let browser;

  before(async () => {
    devnet.state();
    browser = recordingBrowser();
    app = await launchApp({ env: browser.env });
    session = app.session;
    await importWallet(session, devnet.TEST_MNEMONIC, 'handoff-password');
  });
  after(async () => {
    await app?.close();
    browser?.dispose();
    await setManifests(devnet.seedData.defaultManifest());
  });

  const present = (css) => session.execute('return !!document.querySelector(arguments[0])', [css]);
  const web = () => devnet.serviceUrl('web');
  const cases = [
    {
      name: 'the Linux entry of the release',
      manifest: () => devnet.seedData.defaultManifest(),
      opens: () => `${web()}/download/desktop/korvel-desktop-wallet_1.5.0_amd64.deb`,
    },
    {
      name: 'the download page when the release names no Linux entry',
      manifest: () => ({ version: '1.5.0', platforms: { 'windows-x86_64': { url: `${web()}/download/desktop/setup.exe` } } }),
      opens: () => `${web()}/download/desktop/`,
    },
  ];
  for (const { name, manifest, opens } of cases) {
    test(`Install Update opens ${name} in the default browser when its progress ends`, async () => {
      await setManifests(manifest());
      const before = browser.opened().length;
      await press(session, byTestId('update-check-button'));
      await waitFor(() => present(byTestId('update-install')), { what: 'the install button', timeout: 30000 });
      await press(session, byTestId('update-install'));
      // Nothing opens while the bar runs; the open comes from the page's timer.
      assert.equal(browser.opened().length, before);
      await waitFor(() => browser.opened().length > before, { what: 'the browser to be asked', timeout: 15000 });
      await sleep(500);
      assert.deepEqual(browser.opened().slice(before), [opens()]);
      assert.equal(xWindows().filter((w) => w.title.startsWith('KORVEL')).length, 1, 'no second window');
      // The dialog stays open until the user closes it.
      const dismiss = await session.execute(
        'return [...document.querySelectorAll("[data-testid=update-dialog] button")].find((b) => b.textContent === "稍后提醒")',
      );
      await session.click(elementId(dismiss));
      await waitFor(async () => !(await present(byTestId('update-dialog'))), { what: 'the dialog to close' });
    });
  }

  test('file:, data: and javascript: addresses never reach the desktop, however the page asks', async () => {
    const refused = ['file:///etc/passwd', 'data:text/html,<b>hi</b>', 'javascript:void(0)'];
    const control = 'https://example.invalid/after-the-refused-ones';
    const before = browser.opened().length;

    // Without a gesture: window.open and navigations.
    await session.execute(
      `for (const address of arguments[0]) window.open(address, '_blank');
       location.href = arguments[0][0];`,
      [refused],
    );
    // With one: clicks on links, in the view and to a new window.
    await session.execute(
      `for (const [i, address] of [...arguments[0], arguments[1]].entries()) {
         for (const target of ['_self', '_blank']) {
           const a = document.createElement('a');
           a.href = address; a.target = target; a.textContent = 'link'; a.className = 'handoff-link';
           a.dataset.order = String(i * 2 + (target === '_blank' ? 1 : 0));
           document.body.appendChild(a);
         }
       }`,
      [refused, control],
    );
    const links = await session.findAll('.handoff-link');
    for (const link of links) await session.click(link);

    // The control address comes last; once it has arrived, so has anything before it.
    await waitFor(() => browser.opened().slice(before).includes(control), { what: 'the control address', timeout: 15000 });
    await sleep(500);
    assert.deepEqual(browser.opened().slice(before), [control, control]);
    assert.equal(await session.url(), 'korvel-app://localhost/index.html');
  });
});
