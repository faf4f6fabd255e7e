// The wallet page as a new user meets it in the real window, against the
// devnet: onboarding (create, unlock, import), the main screen's status line
// and language switch, and transfers that land in the history.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { byTestId, importWallet, invoke, launchApp, makeHome, pageText, press, sleep, typeInto, waitFor, waitForView } from './harness.mjs';
import * as devnet from '../../devnet/lib/testing.mjs';

const ROOT = join(import.meta.dirname, '../..');
const { HDNodeWallet, Wallet } = createRequire(join(ROOT, 'web/package.json'))('ethers');

const TEST_PHRASE = 'test test test test test test test test test test test junk';
const TEST_ADDRESS = HDNodeWallet.fromPhrase(TEST_PHRASE).address; // m/44'/60'/0'/0/0
const shortForm = (address) => address.slice(0, 10) + '...' + address.slice(34);
const SYNCED_ZH = '余额与链上状态同步完成';

const pressTestId = (session, id) => press(session, byTestId(id));

async function waitForText(session, css, expected, what = css) {
  let last = null;
  try {
    return await waitFor(
      async () => {
        last = await pageText(session, css);
        return (typeof expected === 'string' ? last === expected : expected.test(last ?? '')) && last;
      },
      { what, timeout: 30000 },
    );
  } catch (error) {
    throw new Error(`${error.message}; the text was ${JSON.stringify(last)}`);
  }
}

// Accepts the alert that is open (waiting for it) and returns its text.
async function acceptAlert(session) {
  const text = await waitFor(() => session.alertText(), { what: 'an alert' });
  await session.acceptAlert();
  return text;
}

async function alertOpen(session) {
  try {
    await session.alertText();
    return true;
  } catch {
    return false;
  }
}

// A home whose keystore holds `secret` under `password`.
async function homeWithWallet(secret, password) {
  const home = makeHome();
  const app = await launchApp({ home, keepHome: true });
  try {
    assert.deepEqual(await invoke(app.session, 'create_wallet', { mnemonic: secret, password }), { ok: 'Wallet created successfully' });
  } finally {
    await app.close();
  }
  return home;
}

// The callers wait for what they check; an import that derives nothing starts no sync.
const importSecret = (session, secret) => importWallet(session, secret, 'import-password', { firstSync: false });

describe('onboarding in the real window', () => {
  // The first screen paints before the chain library has arrived; pressing
  // "Import Wallet" at once and importing must not wait on it or lose it.
  test('an import started the moment the welcome card shows opens the wallet', async (t) => {
    const app = await launchApp();
    try {
      const { session } = app;
      const chainLoadedAtPress = await session.executeAsync(`const done = arguments[0];
        const press = () => {
          const button = document.querySelector('[data-testid=import-button]');
          if (!button) return false;
          const chain = performance.getEntriesByType('resource').some((entry) => /vendor-ethers/.test(entry.name));
          button.click();
          done(chain);
          return true;
        };
        if (!press()) {
          const observer = new MutationObserver(() => press() && observer.disconnect());
          observer.observe(document.body, { subtree: true, childList: true });
        }`);
      await waitForView(session, 'import');
      await typeInto(session, byTestId('import-text'), TEST_PHRASE);
      await typeInto(session, byTestId('password-input'), 'import-password');
      await pressTestId(session, 'confirm-import-button');
      assert.equal(await acceptAlert(session), '钱包导入成功！');
      await waitForText(session, byTestId('active-address'), shortForm(TEST_ADDRESS), 'the imported address');
      t.diagnostic(`import pressed ${chainLoadedAtPress ? 'after' : 'before'} the chain library had loaded`);
    } finally {
      await app.close();
    }
  });

  test('a new user creates a wallet and reaches the dashboard, in both languages', async () => {
    const app = await launchApp();
    try {
      const { session } = app;
      await waitForView(session, 'welcome');
      await pressTestId(session, 'create-button');
      await waitForView(session, 'backup');
      const phrase = await pageText(session, byTestId('generated-phrase'));
      assert.equal(phrase.split(' ').length, 12);

      await pressTestId(session, 'confirm-create-button');
      assert.equal(await acceptAlert(session), '请输入密码以保护密钥');

      await typeInto(session, byTestId('password-input'), 'correct horse');
      await pressTestId(session, 'confirm-create-button');
      await waitForText(session, byTestId('active-address'), shortForm(HDNodeWallet.fromPhrase(phrase).address), 'the derived address');

      const tabs = await session.execute('return [...document.querySelectorAll("[data-tab]")].filter((b) => b.tagName === "BUTTON").map((b) => b.dataset.tab)');
      assert.deepEqual(tabs, ['dashboard', 'nfts', 'staking', 'governance', 'bridge', 'faucet', 'settings']);
      assert.equal(await session.execute('return document.querySelector(".content").dataset.tab'), 'dashboard');

      await waitForText(session, byTestId('status-line'), SYNCED_ZH, 'the first sync');
      await pressTestId(session, 'lang-switch');
      assert.equal(await pageText(session, byTestId('status-line')), 'Account balances and state synchronized successfully');
      assert.equal(await pageText(session, byTestId('lang-switch')), '中文');
      await pressTestId(session, 'lang-switch');
      assert.equal(await pageText(session, byTestId('status-line')), SYNCED_ZH);

      assert.deepEqual(await invoke(session, 'unlock_wallet', { password: 'correct horse' }), { ok: phrase });
    } finally {
      await app.close();
    }
  });

  test('unlocks after a wrong password, which keeps the form as typed', async () => {
    const app = await launchApp({ home: await homeWithWallet(TEST_PHRASE, 'right-password') });
    try {
      const { session } = app;
      await waitForView(session, 'unlock');
      await pressTestId(session, 'unlock-button'); // empty: nothing happens
      await sleep(300);
      assert.equal(await alertOpen(session), false);

      await typeInto(session, byTestId('password-input'), 'wrong-password');
      await pressTestId(session, 'unlock-button');
      assert.equal(await acceptAlert(session), '密码错误或无法解密: Incorrect password or corrupted file');
      assert.equal(await session.execute('return document.querySelector("[data-testid=password-input]").value'), 'wrong-password');

      await typeInto(session, byTestId('password-input'), 'right-password');
      await pressTestId(session, 'unlock-button');
      await waitForText(session, byTestId('active-address'), shortForm(TEST_ADDRESS), 'the unlocked address');
    } finally {
      await app.close();
    }
  });

  const DEVNET_KEY = Wallet.fromPhrase(TEST_PHRASE).privateKey; // lower case, with 0x
  for (const { name, typed, stored } of [
    {
      name: 'a phrase typed in capitals with extra spaces',
      typed: '  ' + TEST_PHRASE.toUpperCase().split(' ').join('   ') + '  ',
      stored: TEST_PHRASE.toUpperCase().split(' ').join('   '),
    },
    { name: 'a key typed without 0x', typed: DEVNET_KEY.slice(2), stored: DEVNET_KEY.slice(2) },
  ]) {
    test(`imports ${name} as the canonical form's account, keeping the text as typed`, async () => {
      const app = await launchApp();
      try {
        await importSecret(app.session, typed);
        await waitForText(app.session, byTestId('active-address'), shortForm(TEST_ADDRESS), 'the imported address');
        assert.deepEqual(await invoke(app.session, 'unlock_wallet', { password: 'import-password' }), { ok: stored });
      } finally {
        await app.close();
      }
    });
  }

  test('an import that derives nothing opens the main screen on "Not derived" with the reason', async () => {
    const app = await launchApp();
    try {
      await importSecret(app.session, TEST_PHRASE + ' ' + TEST_PHRASE);
      assert.equal(await pageText(app.session, byTestId('active-address')), 'Not derived');
      const status = await pageText(app.session, byTestId('status-line'));
      assert.match(status, /^私钥派生失败: /);
      assert.doesNotMatch(status, /test test/);
    } finally {
      await app.close();
    }
  });
});

describe('transfers in the real window', () => {
  let app;
  let account;
  before(async () => {
    devnet.state();
    account = await devnet.freshAccount({ kvl: '10', native: '10' });
    app = await launchApp();
    await importSecret(app.session, account.privateKey);
    await waitForText(app.session, byTestId('status-line'), SYNCED_ZH, 'the first sync');
  });
  after(() => app?.close());

  // Other suites revert the shared devnet to their snapshots, which can undo
  // the funding of a fresh account; fund it again right before each send.
  async function topUp() {
    const provider = devnet.chainProvider('main');
    try {
      await provider.send('anvil_setBalance', [account.address, '0x8ac7230489e80000']); // 10 coins
      const token = devnet.catalogueContract('KVL_TOKEN', devnet.fragments.TOKEN_ABI, devnet.roleAccount('deployer', provider));
      await devnet.confirm(token.transfer(account.address, 10n ** 19n));
    } finally {
      provider.destroy();
    }
  }

  // The history is ordered by whole seconds and rows of the same second come
  // in no fixed order, so two sends that must each head it are a second apart.
  let lastSendAt = 0;

  async function send(recipient, amount, asset) {
    const { session } = app;
    await topUp();
    const wait = lastSendAt + 1100 - Date.now();
    if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait));
    await session.click(await session.find(`${byTestId('transfer-asset')} option[value="${asset}"]`));
    await typeInto(session, byTestId('transfer-recipient'), recipient);
    await typeInto(session, byTestId('transfer-amount'), amount);
    const shownHash = () => pageText(session, `${byTestId('tx-confirmation')} .mono`);
    const before = await shownHash();
    await pressTestId(session, 'send-button');
    // The success message gives way to the sync that follows it at once, so
    // the lasting sign of the confirmation is the box with the new hash.
    const hash = await waitFor(async () => {
      const shown = await shownHash();
      return shown !== before && shown;
    }, { what: 'the confirmation box', timeout: 30000 });
    lastSendAt = Date.now();
    return hash;
  }

  const firstRow = () =>
    app.session.execute('const r = document.querySelector("[data-testid=history-table] tbody tr"); return r ? [r.dataset.txHash, ...[...r.cells].map((c) => c.textContent)] : null;');

  for (const { asset, amount, unit } of [
    { asset: 'token', amount: '1.5', unit: 'KVL(Token)' },
    { asset: 'native', amount: '0.5', unit: 'KVL(Native)' },
  ]) {
    test(`a ${asset} transfer is confirmed, clears the form and heads the history`, async () => {
      const recipient = Wallet.createRandom().address.toLowerCase();
      const hash = await send(recipient, amount, asset);
      assert.match(hash, /^0x[0-9a-f]{64}$/);
      const row = await waitFor(async () => {
        const r = await firstRow();
        return r && r[0] === hash && r;
      }, { what: 'the new history row', timeout: 30000 });
      assert.equal(row[2], account.address.slice(0, 6) + '...' + account.address.slice(38));
      assert.equal(row[3], recipient.slice(0, 6) + '...' + recipient.slice(38));
      assert.equal(row[4], `${amount} ${unit}`);
      assert.deepEqual(
        await app.session.execute('return ["transfer-recipient", "transfer-amount"].map((id) => document.querySelector(`[data-testid=${id}]`).value)'),
        ['', ''],
      );
    });
  }
});
