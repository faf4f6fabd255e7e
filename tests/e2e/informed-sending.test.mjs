// What the dashboard tells a user before and after a transfer, in the real
// window against the devnet: the fee before sending (checked against the
// transaction then signed), amount hints, recipient warnings that never stop
// the one-press send, and received transfers listed after the next sync.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { importWallet, launchApp, press, sleep, typeInto, waitFor } from './harness.mjs';
import * as devnet from '../../devnet/lib/testing.mjs';

const ROOT = join(import.meta.dirname, '../..');
const { Wallet, parseEther } = createRequire(join(ROOT, 'web/package.json'))('ethers');

const byTestId = (id) => `[data-testid="${id}"]`;
const short = (address) => address.slice(0, 6) + '...' + address.slice(38);

describe('informed sending in the real window', () => {
  let app;
  let session;
  let account;
  let snap;

  before(async () => {
    devnet.state();
    snap = await devnet.snapshot();
    account = await devnet.freshAccount({ kvl: '10', native: '10' });
    app = await launchApp();
    session = app.session;
    await importWallet(session, account.privateKey);
  });
  after(async () => {
    await app?.close();
    if (snap) await devnet.restore(snap);
  });

  const warnings = () =>
    session.execute('return [...document.querySelectorAll("[data-warning]")].map((w) => [w.dataset.warning, w.textContent])');
  const warningKinds = async () => (await warnings()).map(([kind]) => kind);
  const feeLine = () =>
    session.execute('const e = document.querySelector(arguments[0]); return e ? [e.dataset.state, e.title] : null;', [byTestId('fee-line')]);
  const amountHint = () => session.execute('const e = document.querySelector(arguments[0]); return e ? e.textContent : null;', [byTestId('amount-hint')]);
  const confirmedHash = () => session.execute('const e = document.querySelector(arguments[0]); return e ? e.textContent : null;', [`${byTestId('tx-confirmation')} .mono`]);

  async function chooseAsset(asset) {
    await session.click(await session.find(`${byTestId('transfer-asset')} option[value="${asset}"]`));
  }

  async function waitForWarnings(expected) {
    let last;
    await waitFor(async () => {
      last = await warningKinds();
      return JSON.stringify(last) === JSON.stringify(expected);
    }, { what: `the warnings ${expected}`, timeout: 15000 }).catch((error) => assert.fail(`${error.message}; shown: ${JSON.stringify(last)}`));
  }

  async function waitForFee(state) {
    return waitFor(async () => {
      const line = await feeLine();
      return line && line[0] === state && line[1];
    }, { what: `a fee line in state ${state}`, timeout: 15000 });
  }

  // Presses send once and waits for the confirmation box to show a new hash.
  async function sendOnce() {
    const before = await confirmedHash();
    await press(session, byTestId('send-button'));
    return waitFor(async () => {
      const shown = await confirmedHash();
      return shown !== before && shown;
    }, { what: 'the confirmation box', timeout: 30000 });
  }

  test('the token contract as a token recipient shows the strong warning; a native transfer there the contract one', async () => {
    await chooseAsset('token');
    await typeInto(session, byTestId('transfer-recipient'), devnet.address('KVL_TOKEN'));
    await waitForWarnings(['token-contract', 'first']);
    const [[, text]] = await warnings();
    assert.match(text, /KVL 代币合约本身.*永久丢失/);

    await chooseAsset('native');
    await waitForWarnings(['contract', 'first']);
    await chooseAsset('token');

    await typeInto(session, byTestId('transfer-recipient'), account.address.toLowerCase());
    await waitForWarnings(['own']);
    // One letter of the own address in the other case: the checksum no longer matches.
    const mistyped = account.address.replace(/[a-fA-F]/, (c) => (c === c.toUpperCase() ? c.toLowerCase() : c.toUpperCase()));
    await typeInto(session, byTestId('transfer-recipient'), mistyped);
    await waitForWarnings(['checksum', 'own']);
  });

  test('amount hints: text the field cannot read, and an amount above the balance, which also has no fee', async () => {
    await chooseAsset('token');
    await typeInto(session, byTestId('transfer-recipient'), Wallet.createRandom().address);
    await typeInto(session, byTestId('transfer-amount'), '1,5');
    await waitFor(async () => (await amountHint())?.includes('无法识别该数量'), { what: 'the unreadable-amount hint' });
    const status = await session.execute('return document.querySelector("[data-testid=status-line]").textContent');
    await press(session, byTestId('send-button'));
    await sleep(500);
    assert.equal(await session.execute('return document.querySelector("[data-testid=status-line]").textContent'), status, 'the send still does nothing');

    await typeInto(session, byTestId('transfer-amount'), '20');
    await waitFor(async () => (await amountHint())?.startsWith('数量超过当前余额'), { what: 'the above-balance hint' });
    const reason = await waitForFee('failed');
    assert.match(reason, /^无法估算网络手续费: .*transfer amount exceeds balance/);
  });

  test('the fee shown before sending is what the signed transaction then paid; one press sends while warnings show', async () => {
    const recipient = Wallet.createRandom().address.toLowerCase();
    await chooseAsset('token');
    await typeInto(session, byTestId('transfer-recipient'), recipient);
    await typeInto(session, byTestId('transfer-amount'), '1.5');
    await waitForWarnings(['first']);
    const line = await waitForFee('ready');
    const shownFee = parseEther(/≈ ([\d.,]+) KVL/.exec(line)[1].replaceAll(',', ''));
    const baseBefore = await baseFee('latest');

    const hash = await sendOnce();
    const provider = devnet.chainProvider('main');
    try {
      const tx = await provider.getTransaction(hash);
      const paidPerGas = tx.maxFeePerGas;
      const base = [baseBefore, await baseFee(tx.blockNumber)].reduce((a, b) => (a > b ? a : b));
      const drift = shownFee > tx.gasLimit * paidPerGas ? shownFee - tx.gasLimit * paidPerGas : tx.gasLimit * paidPerGas - shownFee;
      // One block moves the max fee (2 x base fee + tip) by at most a quarter of the base fee; the line rounds to 8 digits.
      assert.ok(drift <= tx.gasLimit * (base / 4n + 1n) + 10n ** 10n, `shown ${shownFee}, signed ${tx.gasLimit} x ${paidPerGas}`);
    } finally {
      provider.destroy();
    }

    // A lookalike of the recipient just paid: flagged, and still sent with one press.
    await waitFor(async () => (await session.execute('const r = document.querySelector("[data-testid=history-table] tbody tr"); return r && r.dataset.txHash')) === hash, {
      what: 'the first transfer in the history',
      timeout: 30000,
    });
    const lookalike = recipient.slice(0, 6) + 'f'.repeat(32) + recipient.slice(38);
    await chooseAsset('native');
    await typeInto(session, byTestId('transfer-recipient'), lookalike);
    await typeInto(session, byTestId('transfer-amount'), '0.5');
    await waitForWarnings(['lookalike', 'first']);
    assert.ok((await warnings())[0][1].includes(short(recipient)), 'the warning names the address it imitates');
    assert.match(await waitForFee('ready'), /^预计网络手续费 ≈ [\d.,]+ KVL，合计 ≈ 0\.5\d* KVL$/);
    const second = await sendOnce();
    assert.notEqual(second, hash);
    await waitFor(async () => (await session.execute('const r = document.querySelector("[data-testid=history-table] tbody tr"); return r && r.cells[2].textContent')) === short(lookalike), {
      what: 'the lookalike transfer in the history',
      timeout: 30000,
    });
  });

  test('an allocation claim appears as a received row after the sync that follows it', async () => {
    const allocation = devnet.seedData.ALLOCATIONS[1];
    const received = () =>
      session.execute('return [...document.querySelectorAll("[data-testid=received-table] tbody tr")].map((r) => [...r.cells].map((c) => c.textContent))');
    const before = await received();
    assert.ok(before.length >= 1, 'the funding of the account is listed');

    await press(session, 'button[data-tab="faucet"]');
    await typeInto(session, '#faucet-email', allocation.email);
    await typeInto(session, '#faucet-order-id', allocation.orderId);
    await press(session, byTestId('faucet-submit-claim'));
    await press(session, 'button[data-tab="dashboard"]');
    // The claim's success starts a sync, and the list follows the sync.
    const rows = await waitFor(async () => {
      const status = await session.execute('return document.querySelector("[data-testid=status-line]").textContent');
      if (/^(兑付核对失败|兑付接口请求失败)/.test(status)) assert.fail(status);
      const now = await received();
      return now.length > before.length && now;
    }, { what: 'the received row', timeout: 30000 });
    assert.deepEqual(rows[0].slice(1, 3), [short(devnet.roleAccount('treasury').address), `${allocation.amount}.0 KVL(Token)`]);
    assert.match(rows[0][0], /^0x[0-9a-f]{8}\.\.\.[0-9a-f]{10}$/);
  });
});

async function baseFee(block) {
  const provider = devnet.chainProvider('main');
  try {
    return (await provider.getBlock(block)).baseFeePerGas;
  } finally {
    provider.destroy();
  }
}
