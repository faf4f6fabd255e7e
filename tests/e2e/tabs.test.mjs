// The feature tabs in the real window against the devnet, each along its main
// path with the seeded test account: staking, governance, the music tab's
// encrypter and player, the bridge and the gas faucet. One window for all:
// the wallet is imported once and the scenarios walk the tabs in turn.
//
// The scenarios change the seeded account on chain (a vote can be cast only
// once, the gas drip is paid once), so they expect the devnet in its seeded
// state, as the test run leaves it before each suite; `devnet.mjs reset`
// brings it back between runs by hand.
import assert from 'node:assert/strict';
import { toneWav } from './fixtures.mjs';
import { mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { byTestId, importWallet, invoke, launchApp, openTab, pageText as text, press, typeInto, waitFor } from './harness.mjs';
import * as devnet from '../../devnet/lib/testing.mjs';

const ROOT = join(import.meta.dirname, '../..');
const { formatEther } = createRequire(join(ROOT, 'web/package.json'))('ethers');

const SYNCED_ZH = '余额与链上状态同步完成';
const OTHER_KEY = '0x' + '5a'.repeat(32);
const OPEN_PROPOSAL = 6; // open, not quadratic, the test account has not voted

const value = (session, css) => session.execute('return document.querySelector(arguments[0]).value', [css]);
const count = (session, css) => session.execute('return document.querySelectorAll(arguments[0]).length', [css]);
const statusLine = (session) => text(session, byTestId('status-line'));

// Waits for `done` while watching the status line: a failure message there
// ends the wait at once with that message instead of a bare timeout.
async function waitUnlessFailed(session, done, failurePrefixes, what) {
  return waitFor(
    async () => {
      const status = (await statusLine(session)) ?? '';
      if ([failurePrefixes].flat().some((prefix) => status.startsWith(prefix))) return { failed: status };
      return done();
    },
    { what, timeout: 60000, interval: 200 },
  ).then((outcome) => {
    if (outcome?.failed) assert.fail(`${what}: ${outcome.failed}`);
    return outcome;
  });
}

// Leaves the tab and comes back, which is when a tab reloads its list.
async function reopenTab(session, tab) {
  await openTab(session, 'dashboard');
  await openTab(session, tab);
}

// The page's own rendering of an amount, so the comparison holds in any locale.
const shown = (session, decimalText) =>
  session.execute('return Number(arguments[0]).toLocaleString(undefined, { maximumFractionDigits: 3 })', [decimalText]);

function mainContract(key, abi) {
  const provider = devnet.chainProvider('main');
  return { contract: devnet.catalogueContract(key, abi, provider), done: () => provider.destroy() };
}

describe('feature tabs in the real window', () => {
  let app;
  let session;
  let dir;
  // Long enough that the playing position visibly moves.
  const tone = toneWav(2);

  before(async () => {
    devnet.state();
    app = await launchApp();
    session = app.session;
    dir = join(app.home, 'music');
    mkdirSync(dir);
    writeFileSync(join(dir, 'tone.wav'), tone);
    // A file protected under a key that is not the wallet's: written before
    // the import, which then makes the wallet's key the active one.
    assert.deepEqual(await invoke(session, 'set_active_key', { key: OTHER_KEY }), { ok: 'Active key updated' });
    assert.deepEqual(await invoke(session, 'encrypt_audio', { inputPath: join(dir, 'tone.wav'), outputPath: join(dir, 'foreign.kvl') }), {
      ok: 'Audio encrypted successfully',
    });

    await importWallet(session, devnet.TEST_MNEMONIC, 'tabs-password');
  });
  after(() => app?.close());

  const rowCells = (index) =>
    session.execute('const r = document.querySelectorAll(arguments[0])[arguments[1]]; return r ? [...r.cells].slice(0, 4).map((c) => c.textContent) : null;', [
      byTestId('stake-row'),
      index,
    ]);

  test('staking: a new position is listed as soon as the stake is confirmed', async () => {
    await openTab(session, 'staking');
    const rows = byTestId('stake-row');
    // The seeded account has positions, so a loaded list is never empty.
    const before = await waitFor(() => count(session, rows), { what: 'the positions list', timeout: 60000 });

    await typeInto(session, '#stake-amount', '12.5');
    await press(session, '#stake-lock option[value="90"]');
    await press(session, byTestId('stake-confirm'));
    // The field is cleared only after the stake is confirmed.
    await waitUnlessFailed(session, async () => (await value(session, '#stake-amount')) === '', '质押失败', 'the stake');
    await waitFor(async () => (await count(session, rows)) === before + 1, { what: 'the new position', timeout: 60000 });
    assert.deepEqual(await rowCells(before), [`#${before}`, '12.5 KVL', '90 天', '15%']);
  });

  test('staking: after an unstake the rows name the renumbered positions, so a claim reaches the one its row shows', async () => {
    const { contract: staking, done } = mainContract('KVL_STAKING', devnet.fragments.STAKING_ABI);
    try {
      const account = devnet.testAccount(0).address;
      await openTab(session, 'staking');
      const rows = byTestId('stake-row');
      const before = await waitFor(() => count(session, rows), { what: 'the positions list', timeout: 60000 });
      const thirdBefore = await rowCells(2);

      // Position 0 is the seeded one whose lock has ended.
      const [, unstakeFirst] = await session.findAllIn(await session.find(rows), 'button');
      await session.click(unstakeFirst);
      await waitUnlessFailed(session, async () => (await count(session, rows)) === before - 1, '取回质押失败', 'the unstake');
      const third = await rowCells(2);
      assert.equal(third[0], '#2');
      assert.notDeepEqual(third, thirdBefore, 'the third row now shows the position that moved into place 2');

      const lastClaims = async () => (await staking.getStakes(account)).map((position) => position.lastClaim);
      const claimsBefore = await lastClaims();
      const [claimThird] = await session.findAllIn((await session.findAll(rows))[2], 'button');
      await session.click(claimThird);
      await waitUnlessFailed(
        session,
        async () => (await lastClaims()).some((claimed, index) => claimed !== claimsBefore[index]),
        '提取失败',
        'the claim',
      );
      const claimed = (await lastClaims()).flatMap((claimed, index) => (claimed !== claimsBefore[index] ? [index] : []));
      assert.deepEqual(claimed, [2]);
      const position = (await staking.getStakes(account))[2];
      assert.deepEqual(third.slice(1, 3), [`${await shown(session, formatEther(position.amount))} KVL`, `${position.lockDays} 天`]);
    } finally {
      done();
    }
  });

  test('governance: a vote changes the totals at the next load of the tab', async () => {
    const { contract: governance, done } = mainContract('KVL_GOVERNANCE', devnet.fragments.GOVERNANCE_ABI);
    try {
      const chainFor = async () => (await governance.proposals(OPEN_PROPOSAL)).forVotes;
      const shownFor = async (votes) => `赞成票: ${await shown(session, formatEther(votes))} KVL`;
      const forBefore = await chainFor();

      await openTab(session, 'governance');
      const panel = await waitFor(async () => {
        for (const id of await session.findAll(byTestId('proposal'))) {
          if ((await session.text(id)).startsWith(`提案 #${OPEN_PROPOSAL}:`)) return id;
        }
        return null;
      }, { what: `proposal #${OPEN_PROPOSAL}`, timeout: 60000 });
      const forText = async () => {
        const [forTotal] = await session.findAllIn(panel, '.text-emerald');
        return session.text(forTotal);
      };
      assert.equal(await forText(), await shownFor(forBefore));

      const [voteFor] = await session.findAllIn(panel, 'button');
      assert.match(await session.text(voteFor), /投赞成票/);
      await session.click(voteFor);
      await waitUnlessFailed(session, async () => (await chainFor()) > forBefore, '投票失败', 'the vote');

      await reopenTab(session, 'governance');
      const expected = await shownFor(await chainFor());
      await waitFor(async () => {
        for (const id of await session.findAll(byTestId('proposal'))) {
          const shownText = await session.text(id);
          if (shownText.startsWith(`提案 #${OPEN_PROPOSAL}:`)) return shownText.includes(expected);
        }
        return false;
      }, { what: `the new total ${expected}`, timeout: 60000 });
      assert.notEqual(expected, await shownFor(forBefore));
    } finally {
      done();
    }
  });

  const audioState = () =>
    session.execute(`const a = document.querySelector('[data-testid=player-audio]');
      const disc = document.querySelector('[data-testid=player-disc]');
      return a && { src: a.getAttribute('src'), error: a.error && a.error.code, time: a.currentTime, paused: a.paused,
        spinning: !!disc && getComputedStyle(disc).animationName === 'cyber-spin' };`);

  test('music: lists the owned rights, protects a file under the active key and plays it; a foreign file does not play', async () => {
    await openTab(session, 'nfts');
    await waitFor(async () => (await count(session, byTestId('nft-panel'))) === 3, { what: 'the owned rights', timeout: 60000 });
    assert.deepEqual(
      await session.execute('return [...document.querySelectorAll("[data-testid=nft-panel] strong")].map((e) => e.textContent)'),
      ['#0 Midnight Circuit', '#3 Neon Dynasty', '#5 Quantum Erhu'],
    );

    const output = join(dir, 'tone.kvl');
    await typeInto(session, '#encrypt-input', join(dir, 'tone.wav'));
    await typeInto(session, '#encrypt-output', output);
    await press(session, byTestId('encrypt-audio'));
    await waitFor(async () => (await text(session, byTestId('encrypt-result'))) === '加密成功！文件已保存至输出路径。', {
      what: 'the encryption result',
      timeout: 60000,
    });
    assert.equal(statSync(output).size, tone.length + 16);
    assert.notDeepEqual(readFileSync(output), readFileSync(join(dir, 'foreign.kvl')), 'the two files are protected under different keys');

    await typeInto(session, '#player-path', output);
    await waitFor(async () => (await audioState())?.src?.startsWith('blob:'), { what: 'the protected track in the player', timeout: 30000 });
    const started = await session.executeAsync(
      'const done = arguments[0]; document.querySelector("[data-testid=player-audio]").play().then(() => done("playing"), (e) => done(String(e)));',
    );
    assert.equal(started, 'playing');
    const playing = await waitFor(
      async () => {
        const state = await audioState();
        return state.time > 0.2 && state;
      },
      { what: 'the playing position to advance', timeout: 30000 },
    );
    assert.equal(playing.error, null);
    assert.equal(playing.spinning, true, 'the disc turns while the track plays');
    await session.execute('document.querySelector("[data-testid=player-audio]").pause()');

    // Under the wallet's key the foreign file's bytes are not audio: the host
    // refuses them and the player is left without media.
    const played = playing.src;
    const foreign = join(dir, 'foreign.kvl');
    await typeInto(session, '#player-path', foreign);
    const failed = await waitFor(
      async () => {
        const state = await audioState();
        return state.src !== played && state;
      },
      { what: 'the foreign track to fail', timeout: 30000 },
    );
    assert.equal(failed.src, null);
    assert.equal(failed.spinning, false);
    assert.equal(failed.time, 0);
    assert.equal(await text(session, `${byTestId('player-panel')} div`), `当前音轨: ${foreign}`);

    // The page goes on: the tabs switch and keep their fields, the host answers.
    await reopenTab(session, 'nfts');
    assert.equal(await value(session, '#player-path'), foreign);
    assert.equal(await text(session, byTestId('encrypt-result')), '加密成功！文件已保存至输出路径。');
    assert.deepEqual(await invoke(session, 'check_wallet_exists'), { ok: true });
  });

  test('bridge: a lock raises the mirror tile at a later sync, once the relay has minted', async () => {
    const bsc = devnet.chainProvider('bsc');
    try {
      const mirror = devnet.catalogueContract('KVL_MIRROR_TOKEN', devnet.fragments.TOKEN_ABI, bsc);
      const account = devnet.testAccount(0).address;
      const minted = (await mirror.balanceOf(account)) + 5n * 10n ** 18n;
      const expected = `${await shown(session, formatEther(minted))} mKVL`;

      await openTab(session, 'bridge');
      const tile = byTestId('bridge-mirror-balance');
      assert.notEqual(await text(session, tile), expected);
      assert.equal(await value(session, '#bridge-direction'), 'l1-to-bsc');
      await typeInto(session, '#bridge-amount', '5');
      await press(session, byTestId('bridge-execute'));
      await waitUnlessFailed(session, async () => (await value(session, '#bridge-amount')) === '', '跨链交易失败', 'the lock');

      // The page does not follow the relay: each press of Sync reads again.
      await waitFor(
        async () => {
          if ((await text(session, tile)) === expected) return true;
          await press(session, byTestId('sync-button'));
          return false;
        },
        { what: `the mirror tile to show ${expected}`, timeout: 90000, interval: 3000 },
      );
    } finally {
      bsc.destroy();
    }
  });

  test('faucet: a gas claim turns the button into the claimed notice, which the service then confirms', async () => {
    await openTab(session, 'faucet');
    await waitFor(() => count(session, byTestId('faucet-claim-gas')), { what: 'the claim button' });
    await press(session, byTestId('faucet-claim-gas'));
    await waitUnlessFailed(session, () => count(session, byTestId('faucet-claimed')), ['申领失败', 'Faucet 接口请求失败'], 'the gas claim');
    assert.equal((await text(session, byTestId('faucet-claimed'))).trim(), '已成功领回 Onboarding Gas 资金');

    // The tab's load asks the service again; a "not claimed" answer would
    // bring the button back. The claim's balance sync ends first, so that its
    // message does not hide the load's.
    await waitFor(async () => (await statusLine(session)) === SYNCED_ZH, { what: 'the sync after the claim', timeout: 60000 });
    await reopenTab(session, 'faucet');
    await waitFor(async () => (await statusLine(session)) === '正在校验空投与 Gas 申领资格...', { what: 'the claim-status load' });
    await waitFor(async () => (await count(session, `${byTestId('sync-button')} .spin-animation`)) === 0, { what: 'the load to end' });
    assert.equal(await count(session, byTestId('faucet-claim-gas')), 0);
    assert.equal(await count(session, byTestId('faucet-claimed')), 1);
  });
});
