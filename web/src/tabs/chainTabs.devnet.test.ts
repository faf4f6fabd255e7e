// The chain tabs' loads and actions against the devnet's real contracts and
// relay. Runs when the page is built with the devnet profile
// (KORVEL_PROFILE=config/profiles/devnet.json) and the devnet is up.
import { Contract, Interface, Wallet, formatEther, parseEther } from 'ethers';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { CONTRACTS, MIRROR_BRIDGE_ABI, STAKING_ABI, TOKEN_ABI } from '../catalogue/contracts';
import { bscProvider, clientFor, defaultProvider, signerFor, withClient, type ChainClient } from '../chain/clients';
import { BSC_CHAIN_ID, BSC_RPC_ENDPOINT, MAIN_CHAIN_ID, RPC_ENDPOINTS } from '../chain/endpoints';
import { loadMirrorBalance } from '../chain/balances';
import type { StatusLevel } from '../pageTypes';
import { burnFromMirror, lockToMirror } from './bridge/directions';
import { castVote, loadProposals } from './governance/proposals';
import { loadOwnedRights } from './nfts/rights';
import { claimAction, reloadPositions, stakeAction, unstakeAction, type StakingScene } from './staking/actions';
import { claimStakeReward, loadStakes, stakeTokens, unstakePosition, type StakePosition } from './staking/stakes';
import { runChainAction } from './tabActions';
import { importDevnet, onDevnet, type Devnet } from './devnetTesting';

const DAY = 24 * 3600;

describe.runIf(onDevnet)('chain tabs on the devnet', { timeout: 60_000 }, () => {
  let devnet: Devnet;
  let snap: Record<string, string> | undefined;

  beforeAll(async () => {
    devnet = await importDevnet();
    devnet.state();
  });
  // Every test leaves both chains as the seed left them (clock included).
  beforeEach(async () => {
    snap = await devnet.snapshot();
  });
  afterEach(async () => {
    if (snap) await devnet.restore(snap);
    snap = undefined;
  });

  // A page-side wallet for a new account with native coin on both chains.
  async function freshWallet(kvl: string): Promise<Wallet> {
    return new Wallet((await devnet.freshAccount({ kvl })).privateKey);
  }

  // The staking tab's actions for `wallet`, recording the posts and the list
  // each reload hands the tab.
  function stakingTab(wallet: Wallet, connect?: () => ChainClient) {
    const tab = { posts: [] as Array<[StatusLevel, string, string]>, rows: [] as StakePosition[], reloads: 0 };
    const scene: StakingScene = {
      context: { setBusy: () => undefined, postStatus: (...post) => tab.posts.push(post), syncBalances: () => undefined },
      wallet,
      address: wallet.address,
      setPositions: (positions) => {
        tab.rows = positions;
        tab.reloads += 1;
      },
      connect,
    };
    return { tab, scene };
  }

  const main = <T>(work: (client: ChainClient) => Promise<T>) => withClient(defaultProvider(), work);
  const bsc = <T>(work: (client: ChainClient) => Promise<T>) => withClient(bscProvider(), work);

  async function kvlBalance(address: string): Promise<bigint> {
    return main((client) => new Contract(CONTRACTS.KVL_TOKEN, TOKEN_ABI, client).balanceOf(address));
  }

  // The calls an account sent from block `from` on, decoded by `abi`.
  async function sentCalls(address: string, from: number, abi: Interface, on = main): Promise<string[]> {
    return on(async (client) => {
      const calls: string[] = [];
      const latest = await client.getBlockNumber();
      for (let n = from; n <= latest; n += 1) {
        const block = await client.getBlock(n, true);
        for (const tx of block?.prefetchedTransactions ?? []) {
          if (tx.from.toLowerCase() !== address.toLowerCase()) continue;
          const call = abi.parseTransaction({ data: tx.data });
          calls.push(`${tx.to}:${call?.name}(${call?.args.map(String).join(',')})`);
        }
      }
      return calls;
    });
  }

  describe('staking', () => {
    const abi = new Interface([...TOKEN_ABI, ...STAKING_ABI]);

    it('approves exactly a short amount before the stake, and sends only the stake when the allowance covers it', async () => {
      const wallet = await freshWallet('100');
      const start = await main((client) => client.getBlockNumber());

      await main((client) => stakeTokens(signerFor(wallet, client), '10', 30));
      expect(await sentCalls(wallet.address, start + 1, abi)).toEqual([
        `${CONTRACTS.KVL_TOKEN}:approve(${CONTRACTS.KVL_STAKING},${parseEther('10')})`,
        `${CONTRACTS.KVL_STAKING}:stake(${parseEther('10')},30)`,
      ]);

      await main(async (client) => {
        const token = new Contract(CONTRACTS.KVL_TOKEN, TOKEN_ABI, signerFor(wallet, client));
        await (await token.approve(CONTRACTS.KVL_STAKING, parseEther('20'))).wait();
      });
      const afterApproval = await main((client) => client.getBlockNumber());
      await main((client) => stakeTokens(signerFor(wallet, client), '20', 90));
      expect(await sentCalls(wallet.address, afterApproval + 1, abi)).toEqual([
        `${CONTRACTS.KVL_STAKING}:stake(${parseEther('20')},90)`,
      ]);

      const positions = await main((client) => loadStakes(client, wallet.address));
      expect(positions.map((p) => [p.index, p.amount, p.lockDays, p.apr])).toEqual([
        [0, '10.0', 30, 8],
        [1, '20.0', 90, 15],
      ]);
    });

    it('claims and unstakes with tokens moving, and reports a reverted early unstake', async () => {
      const wallet = await freshWallet('100');
      await main((client) => stakeTokens(signerFor(wallet, client), '40', 30));
      await main((client) => stakeTokens(signerFor(wallet, client), '10', 90));
      await devnet.timeTravel(31 * DAY);

      const beforeClaim = await kvlBalance(wallet.address);
      await main((client) => claimStakeReward(signerFor(wallet, client), 0));
      expect(await kvlBalance(wallet.address)).toBeGreaterThan(beforeClaim);

      const beforeUnstake = await kvlBalance(wallet.address);
      await main((client) => unstakePosition(signerFor(wallet, client), 0));
      expect((await kvlBalance(wallet.address)) - beforeUnstake).toBeGreaterThanOrEqual(parseEther('40'));

      // the 90-day position is now index 0 and still locked
      const posts: Array<[StatusLevel, string, string]> = [];
      let synced = 0;
      await runChainAction(
        { setBusy: () => undefined, postStatus: (...post) => posts.push(post), syncBalances: () => (synced += 1) },
        {
          start: ['正在提取本金与收益...', 'Unstaking principal and accrued earnings...'],
          success: ['取回质押成功！', 'Unstaked and exited successfully!'],
          failurePrefix: ['取回质押失败: ', 'Unstaking exit failed: '],
        },
        () => main((client) => unstakePosition(signerFor(wallet, client), 0)),
      );
      expect(posts[0][0]).toBe('info');
      expect(posts[1][0]).toBe('error');
      expect(posts[1][2]).toMatch(/^Unstaking exit failed: .*stake is still locked/);
      expect(synced).toBe(0);
    });

    it('reloads the list after an action, so a claim on a row reaches the position that row shows', async () => {
      const wallet = await freshWallet('100');
      for (const [amount, days] of [['10', 30], ['20', 90], ['30', 180], ['40', 365]] as const) {
        await main((client) => stakeTokens(signerFor(wallet, client), amount, days));
      }
      await devnet.timeTravel(31 * DAY);

      const { tab, scene } = stakingTab(wallet);
      await reloadPositions(scene);
      expect(tab.rows.map((row) => [row.index, row.amount])).toEqual([[0, '10.0'], [1, '20.0'], [2, '30.0'], [3, '40.0']]);

      // Unstaking position 0 moves every later position down by one.
      await unstakeAction(scene, tab.rows[0].index);
      expect(tab.posts.at(-1)).toEqual(['success', '取回质押成功！', 'Unstaked and exited successfully!']);
      const row = tab.rows[2];
      expect([row.index, row.amount, row.lockDays]).toEqual([2, '40.0', 365]);

      const staking = (client: ChainClient) => new Contract(CONTRACTS.KVL_STAKING, STAKING_ABI, client);
      const before: Array<{ amount: bigint; lastClaim: bigint }> = await main((client) => staking(client).getStakes(wallet.address));
      await claimAction(scene, row.index);
      expect(tab.posts.at(-1)).toEqual(['success', '利息提取成功！', 'Interest harvested successfully!']);
      const after: Array<{ amount: bigint; lastClaim: bigint }> = await main((client) => staking(client).getStakes(wallet.address));
      const claimed = after.filter((position, index) => position.lastClaim !== before[index].lastClaim);
      expect(claimed.map((position) => formatEther(position.amount))).toEqual([row.amount]);
    });

    it('stakes through the tab action, clears the field and lists the new row at once', async () => {
      const { tab, scene } = stakingTab(await freshWallet('100'));
      let cleared = 0;
      await stakeAction(scene, '12.5', 90, () => (cleared += 1));
      expect(cleared).toBe(1);
      expect(tab.rows.map((row) => [row.index, row.amount, row.lockDays, row.apr])).toEqual([[0, '12.5', 90, 15]]);
    });

    it('lists the seeded positions with their rates', async () => {
      const user = devnet.roleAccount('user').address;
      const positions = await main((client) => loadStakes(client, user));
      expect(positions.map((p) => p.apr)).toEqual(devnet.seedData.USER_STAKES.map((s) => s.apr / 100));
      expect(positions.every((p) => /^\d+\.\d+$/.test(p.pendingReward))).toBe(true);
    });
  });

  describe('governance', () => {
    it('lists every proposal in id order and shows a vote in the totals of the next load', async () => {
      const before = await loadProposals();
      expect(before.map((p) => [p.id, p.status, p.quadraticVoting])).toEqual(
        devnet.seedData.PROPOSALS.map((p) => [p.id, p.status, p.quadraticVoting]),
      );
      const open = before.find((p) => p.status === 0 && !p.quadraticVoting)!;

      const wallet = await freshWallet('9');
      await main((client) => castVote(signerFor(wallet, client), open.id, false));
      const after = (await loadProposals()).find((p) => p.id === open.id)!;
      expect(parseEther(after.againstVotes) - parseEther(open.againstVotes)).toBe(parseEther('9'));
      expect(after.forVotes).toBe(open.forVotes);

      await expect(main((client) => castVote(signerFor(wallet, client), open.id, true))).rejects.toThrow(/already voted/);
    });
  });

  describe('music rights', () => {
    it('lists only the account own rights, skipping the burnt token', async () => {
      const user = devnet.roleAccount('user').address;
      const rights = await loadOwnedRights(user.toLowerCase());
      const expected = devnet.seedData.MUSIC_RIGHTS.flatMap((right, tokenId) =>
        right.owner === 'user' && !right.burned ? [[tokenId, right.beatTitle]] : [],
      );
      expect(rights.map((r) => [r.tokenId, r.title])).toEqual(expected);
    });
  });

  describe('bridge', () => {
    it('locks towards the second chain, where the relay mints, and burns back', async () => {
      const wallet = await freshWallet('50');
      await main((client) => lockToMirror(signerFor(wallet, client), '20'));
      expect(await kvlBalance(wallet.address)).toBe(parseEther('30'));
      await devnet.waitFor('the relay to mint', async () => (await loadMirrorBalance(wallet.address)) === '20.0');

      await withClient(bscProvider(), (client) => burnFromMirror(signerFor(wallet, client), '5'));
      expect(await loadMirrorBalance(wallet.address)).toBe('15.0');
      await devnet.waitFor('the relay to release', async () => (await kvlBalance(wallet.address)) === parseEther('35'));
    });

    it('sends only the approval for a burn beyond the mirror balance, which then fails at its estimate', async () => {
      const wallet = await freshWallet('0');
      const start = await bsc((client) => client.getBlockNumber());
      await expect(bsc((client) => burnFromMirror(signerFor(wallet, client), '1'))).rejects.toThrow(/burn amount exceeds balance/);
      const abi = new Interface([...TOKEN_ABI, ...MIRROR_BRIDGE_ABI]);
      expect(await sentCalls(wallet.address, start + 1, abi, bsc)).toEqual([
        `${CONTRACTS.KVL_MIRROR_TOKEN}:approve(${CONTRACTS.BSC_MIRROR_BRIDGE},${parseEther('1')})`,
      ]);
    });
  });

  describe('chain ids', () => {
    // An endpoint that serves another chain than the one its client is for:
    // the main chain's client on the second chain's node and the reverse.
    const cases = [
      {
        name: 'a stake',
        connect: () => clientFor(BSC_RPC_ENDPOINT, MAIN_CHAIN_ID),
        send: (signer: Wallet) => stakeTokens(signer, '1', 30),
        expected: MAIN_CHAIN_ID,
        reported: BSC_CHAIN_ID,
      },
      {
        name: 'a lock',
        connect: () => clientFor(BSC_RPC_ENDPOINT, MAIN_CHAIN_ID),
        send: (signer: Wallet) => lockToMirror(signer, '1'),
        expected: MAIN_CHAIN_ID,
        reported: BSC_CHAIN_ID,
      },
      {
        name: 'a burn',
        connect: () => clientFor(RPC_ENDPOINTS[0], BSC_CHAIN_ID),
        send: (signer: Wallet) => burnFromMirror(signer, '1'),
        expected: BSC_CHAIN_ID,
        reported: MAIN_CHAIN_ID,
      },
      {
        name: 'a vote',
        connect: () => clientFor(BSC_RPC_ENDPOINT, MAIN_CHAIN_ID),
        send: (signer: Wallet) => castVote(signer, 6, true),
        expected: MAIN_CHAIN_ID,
        reported: BSC_CHAIN_ID,
      },
    ];

    it.each(cases)('$name for an endpoint of another chain is refused and sends nothing', async ({ connect, send, expected, reported }) => {
      // Funded on both chains, so that the wrong chain would take the transaction.
      const wallet = await freshWallet('10');
      const nonce = () => withClient(connect(), (client) => client.getTransactionCount(wallet.address, 'pending'));
      const before = await nonce();
      await expect(withClient(connect(), (client) => send(signerFor(wallet, client)))).rejects.toThrow(
        `chain id mismatch: expected ${expected}, endpoint reports ${reported}`,
      );
      expect(await nonce()).toBe(before);
    });

    it('puts the refusal into the action failure message', async () => {
      const { tab, scene } = stakingTab(await freshWallet('10'), () => clientFor(BSC_RPC_ENDPOINT, MAIN_CHAIN_ID));
      await stakeAction(scene, '1', 30);
      expect(tab.posts.at(-1)).toEqual([
        'error',
        `质押失败: chain id mismatch: expected ${MAIN_CHAIN_ID}, endpoint reports ${BSC_CHAIN_ID}`,
        `Staking failed: chain id mismatch: expected ${MAIN_CHAIN_ID}, endpoint reports ${BSC_CHAIN_ID}`,
      ]);
      expect(tab.reloads).toBe(0);
    });
  });
});
