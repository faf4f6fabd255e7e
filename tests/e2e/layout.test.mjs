// The main screen at the window's own size (1024 x 740), in both languages:
// the header keeps its title on one line and nothing runs off the window
// sideways, and a chain error of a thousand characters and more stays inside
// the side bar's status box, where it scrolls.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { byTestId, importWallet, launchApp, openTab, pageText, press, typeInto, waitFor } from './harness.mjs';
import * as devnet from '../../devnet/lib/testing.mjs';

const TABS = ['dashboard', 'nfts', 'staking', 'governance', 'bridge', 'faucet', 'settings'];

const statusLine = (session) => pageText(session, byTestId('status-line'));

async function showLanguage(session, lang) {
  if ((await session.execute('return document.querySelector(".app-root").dataset.lang')) !== lang) {
    await press(session, byTestId('lang-switch'));
  }
  await waitFor(async () => (await session.execute('return document.querySelector(".app-root").dataset.lang')) === lang, {
    what: `the page in ${lang}`,
  });
}

// Waits until no load runs (the Sync icon stops), so a tab shows its list.
const settled = (session) =>
  waitFor(async () => !(await session.execute('return !!document.querySelector("[data-testid=sync-button] .spin-animation")')), {
    what: 'the loads to end',
    timeout: 60000,
  });

// What the window shows of the frame, in CSS pixels.
const frame = (session) =>
  session.execute(`
    const box = (css) => { const r = document.querySelector(css).getBoundingClientRect(); return { top: r.top, bottom: r.bottom }; };
    const title = document.querySelector('.header-title');
    const main = document.querySelector('.main-column');
    const sidebar = document.querySelector('.sidebar');
    const text = document.querySelector('[data-testid=status-line]');
    return {
      window: [innerWidth, innerHeight],
      titleLines: Math.round(title.getBoundingClientRect().height / parseFloat(getComputedStyle(title).lineHeight || '0') || 0),
      titleHeight: title.getBoundingClientRect().height,
      titleFontSize: parseFloat(getComputedStyle(title).fontSize),
      mainOverflowX: main.scrollWidth - main.clientWidth,
      pageOverflowX: document.documentElement.scrollWidth - innerWidth,
      sidebar: box('.sidebar'),
      sidebarOverflows: sidebar.scrollHeight > sidebar.clientHeight,
      lastNav: box('.nav-button:last-child'),
      statusBox: box('.status-box'),
      text: { scrollHeight: text.scrollHeight, clientHeight: text.clientHeight },
    };`);

describe('the main screen at the window size', () => {
  let app;
  let session;

  before(async () => {
    devnet.state();
    app = await launchApp();
    session = app.session;
    await importWallet(session, devnet.TEST_MNEMONIC);
  });
  after(() => app?.close());

  test('the window opens at its own size', async () => {
    assert.deepEqual((await frame(session)).window, [1024, 740]);
  });

  for (const lang of ['zh', 'en']) {
    test(`${lang}: every tab fits the width, and the header title stays on one line`, async () => {
      await showLanguage(session, lang);
      for (const tab of TABS) {
        await openTab(session, tab);
        await settled(session);
        const shown = await frame(session);
        assert.ok(shown.titleHeight < 1.6 * shown.titleFontSize, `${tab}: the title wraps (${shown.titleHeight} px high)`);
        assert.ok(shown.mainOverflowX <= 0, `${tab}: the content is ${shown.mainOverflowX} px wider than its column`);
        assert.ok(shown.pageOverflowX <= 0, `${tab}: the page is ${shown.pageOverflowX} px wider than the window`);
      }
    });
  }

  test('a chain error of a thousand characters stays in the side bar and scrolls inside the status box', async () => {
    await showLanguage(session, 'en');
    await openTab(session, 'dashboard');
    // An amount with far more than 18 decimals: ethers refuses it with a
    // message that quotes the whole value, before anything is sent.
    await typeInto(session, byTestId('transfer-recipient'), devnet.testAccount(1).address);
    await typeInto(session, byTestId('transfer-amount'), '0.' + '9'.repeat(1100));
    await press(session, byTestId('send-button'));
    const message = await waitFor(
      async () => {
        const line = await statusLine(session);
        return line.startsWith('Transaction failed: ') && line;
      },
      { what: 'the failure message' },
    );
    assert.ok(message.length >= 1000, `the message has ${message.length} characters`);

    for (const lang of ['en', 'zh']) {
      await showLanguage(session, lang);
      const shown = await frame(session);
      assert.equal(shown.sidebarOverflows, false, `${lang}: the side bar's content runs past its bottom`);
      assert.ok(shown.statusBox.bottom <= shown.sidebar.bottom, `${lang}: the status box ends at ${shown.statusBox.bottom}, below the side bar`);
      assert.ok(shown.sidebar.bottom <= shown.window[1], `${lang}: the side bar ends below the window`);
      assert.ok(shown.statusBox.top >= shown.lastNav.bottom, `${lang}: the status box covers the navigation`);
      assert.ok(shown.text.scrollHeight > shown.text.clientHeight, `${lang}: the message does not scroll`);
    }
    // The end of the message can be scrolled into view.
    const end = await session.execute(`
      const text = document.querySelector('[data-testid=status-line]');
      text.scrollTop = text.scrollHeight;
      return text.scrollTop + text.clientHeight >= text.scrollHeight - 1 && text.scrollTop > 0;`);
    assert.equal(end, true);
  });
});
