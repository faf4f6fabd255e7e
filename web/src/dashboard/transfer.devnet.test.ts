// The balance sync and transfers against the devnet's real nodes. Runs when
// the page is built with the devnet profile
// (KORVEL_PROFILE=config/profiles/devnet.json) and the devnet is up.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { Contract, Interface, Wallet, parseEther, type JsonRpcProvider } from 'ethers';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { formatAmount } from '../catalogue/amounts';
import { CONTRACTS, TOKEN_ABI, TOKEN_TRANSFER_ABI } from '../catalogue/contracts';
import { syncBalances, type BalanceSinks } from '../chain/balances';
import { clientFor, readClientFor, withClient } from '../chain/clients';
import { MAIN_CHAIN_ID, RPC_ENDPOINTS } from '../chain/endpoints';
import type { CachedTx, StatusLevel } from '../pageTypes';
import { importDevnet, onDevnet, type Devnet } from '../tabs/devnetTesting';
import { NATIVE_TRANSFER_GAS, sendTransfer, type TransferForm } from './transfer';

type Post = [StatusLevel, string, string];

interface DevnetWithChains extends Devnet {
  chainUrl(name: 'main' | 'bsc' | 'legacy'): string;
  ensureLegacyChain(): Promise<string>;
  CHAINS: Record<'main' | 'bsc' | 'legacy', { chainId: number }>;
}

// Records what a sync or transfer wrote into page state.
function recorder() {
  const posts: Post[] = [];
  const state: Record<string, unknown> = {};
  const busy: boolean[] = [];
  const sinks: BalanceSinks = {
    setBusy: (value) => busy.push(value),
    setNativeBalance: (value) => (state.native = value),
    setTokenBalance: (value) => (state.token = value),
    setMirrorBalance: (value) => (state.mirror = value),
    setCachedTxs: (value) => (state.cached = value),
    postStatus: (...post) => posts.push(post),
  };
  return { posts, state, busy, sinks };
}

describe.runIf(onDevnet)('balance sync and transfers on the devnet', { timeout: 60_000 }, () => {
  let devnet: DevnetWithChains;
  let snap: Record<string, string> | undefined;
  let refusing: string; // an endpoint that refuses connections
  let failing: Server; // an endpoint that answers every call with 503
  let failingUrl: string;

  beforeAll(async () => {
    devnet = (await importDevnet()) as DevnetWithChains;
    devnet.state();
    failing = createServer((_req, res) => res.writeHead(503, { 'content-type': 'text/plain' }).end('maintenance'));
    await new Promise<void>((resolve) => failing.listen(0, '127.0.0.1', resolve));
    failingUrl = `http://127.0.0.1:${(failing.address() as AddressInfo).port}`;
    const closed = createServer();
    await new Promise<void>((resolve) => closed.listen(0, '127.0.0.1', resolve));
    refusing = `http://127.0.0.1:${(closed.address() as AddressInfo).port}`;
    await new Promise((resolve) => closed.close(resolve));
  });
  afterAll(() => new Promise((resolve) => (failing ? failing.close(resolve) : resolve(undefined))));
  beforeEach(async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    snap = await devnet.snapshot();
  });
  afterEach(async () => {
    vi.restoreAllMocks();
    if (snap) await devnet.restore(snap);
    snap = undefined;
  });

  const read = <T>(url: string, work: (client: JsonRpcProvider) => Promise<T>) => withClient(readClientFor(url), work);
  const kvlOf = (address: string, url = RPC_ENDPOINTS[0]) =>
    read(url, (client) => new Contract(CONTRACTS.KVL_TOKEN, TOKEN_ABI, client).balanceOf(address) as Promise<bigint>);

  describe('syncBalances', () => {
    const history: CachedTx[] = [
      { tx_hash: '0x' + '1'.repeat(64), from_address: 'a', to_address: 'b', amount: '1 KVL(Token)', timestamp: 1, status: 'Success' },
    ];

    it('fills every balance from the secondary endpoint when the primary is down', async () => {
      const account = await devnet.freshAccount({ kvl: '2.5', native: '3' });
      const { posts, state, busy, sinks } = recorder();
      await syncBalances(account.address, sinks, { endpoints: [refusing, devnet.chainUrl('main')], loadCachedTxs: async () => history });
      expect(state).toEqual({ native: '3.0', token: '2.5', mirror: '0.0', cached: history });
      expect(posts).toEqual([['success', '余额与链上状态同步完成', 'Account balances and state synchronized successfully']]);
      expect(busy).toEqual([true, false]);
      expect(console.warn).toHaveBeenCalledWith('RPC failed on ' + refusing + ':', expect.anything());
    });

    it('warns with the second endpoint error when both are down, and leaves the rest alone', async () => {
      const account = await devnet.freshAccount({ kvl: '1' });
      const { posts, state, busy, sinks } = recorder();
      await syncBalances(account.address, sinks, { endpoints: [refusing, failingUrl], loadCachedTxs: async () => history });
      expect(state).toEqual({});
      expect(busy).toEqual([true, false]);
      expect(posts).toHaveLength(1);
      const [level, zh, en] = posts[0];
      expect(level).toBe('warning');
      expect(zh.startsWith('余额与合约查询受限: ')).toBe(true);
      expect(en).toMatch(/^Balance & contract queries limited: .*503/);
      expect(en).not.toContain('All RPC endpoints unreachable');
    });

    it('reads the mirror balance on the second chain and keeps history when the host fails', async () => {
      const user = devnet.roleAccount('user').address;
      const mirror = await read(devnet.chainUrl('bsc'), (client) =>
        new Contract(CONTRACTS.KVL_MIRROR_TOKEN, TOKEN_ABI, client).balanceOf(user) as Promise<bigint>,
      );
      const { posts, state, sinks } = recorder();
      await syncBalances(user, sinks, { loadCachedTxs: () => Promise.reject('database is locked') });
      expect(mirror).toBeGreaterThan(0n);
      expect(state.mirror).toBe(formatAmount(mirror));
      expect('cached' in state).toBe(false);
      expect(console.warn).toHaveBeenCalledWith('Cached transactions query non-fatal warning:', 'database is locked');
      expect(posts.at(-1)?.[0]).toBe('success');
    });
  });

  describe('sendTransfer', () => {
    interface Endpoint {
      url?: string;
      // The chain the endpoint is meant to serve.
      chainId?: bigint;
      // The host's history save; succeeds unless a test says otherwise.
      saveFails?: boolean;
    }

    // Runs one transfer the way the send button does and records its effects.
    async function transfer(wallet: Wallet, form: TransferForm, { url = RPC_ENDPOINTS[0], chainId = MAIN_CHAIN_ID, saveFails = false }: Endpoint = {}) {
      const posts: Post[] = [];
      const cached: CachedTx[] = [];
      const hashes: string[] = [];
      let cleared = 0;
      let synced = 0;
      await sendTransfer(form, wallet, wallet.address, {
        postStatus: (...post) => posts.push(post),
        setBusy: () => undefined,
        setLastTxHash: (hash) => hashes.push(hash),
        clearForm: () => (cleared += 1),
        syncBalances: () => (synced += 1),
        cacheTransaction: async (tx) => {
          if (saveFails) throw 'database or disk is full';
          cached.push(tx);
        },
        connect: () => clientFor(url, chainId),
      });
      return { posts, cached, hashes, cleared, synced };
    }

    async function freshWallet(kvl = '0'): Promise<Wallet> {
      return new Wallet((await devnet.freshAccount({ kvl })).privateKey);
    }

    async function sentTx(hash: string, url = RPC_ENDPOINTS[0]) {
      return read(url, async (client) => (await client.getTransaction(hash))!);
    }

    // The legacy chain starts without the fresh account's coins.
    async function fundOnLegacyChain(address: string): Promise<string> {
      const url = await devnet.ensureLegacyChain();
      await read(url, (client) => client.send('anvil_setBalance', [address, '0x' + parseEther('5').toString(16)]));
      return url;
    }

    it('sends a token transfer of 1.5 as 1.5 x 10^18 units and caches it', async () => {
      const wallet = await freshWallet('10');
      const recipient = Wallet.createRandom().address.toLowerCase();
      const result = await transfer(wallet, { recipient, amount: '1.5', asset: 'token' });

      expect(result.posts.map((p) => p[0])).toEqual(['info', 'info', 'success']);
      expect(result.posts[0][1]).toBe('正在构造 ERC-20 KVL 代币转账交易...');
      const hash = result.hashes.at(-1)!;
      expect(result.posts[1][2]).toBe('Transaction broadcasted, waiting for confirmation... Hash: ' + hash.slice(0, 15) + '...');
      const call = new Interface(TOKEN_TRANSFER_ABI).parseTransaction(await sentTx(hash));
      expect([call?.name, String(call?.args[0]).toLowerCase(), call?.args[1]]).toEqual(['transfer', recipient, 15n * 10n ** 17n]);
      expect(await kvlOf(recipient)).toBe(15n * 10n ** 17n);
      expect(result.cached).toEqual([
        {
          tx_hash: hash,
          from_address: wallet.address,
          to_address: recipient,
          amount: '1.5 KVL(Token)',
          timestamp: expect.any(Number),
          status: 'Success',
        },
      ]);
      expect(hash).toMatch(/^0x[0-9a-f]{64}$/);
      expect([result.cleared, result.synced]).toEqual([1, 1]);
    });

    it.each([
      { chain: 'main' as const, type: 2, kind: 'EIP-1559' },
      { chain: 'legacy' as const, type: 0, kind: 'legacy' },
    ])('sends native coin with gas limit 21000 as a $kind transaction on the $chain chain', async ({ chain, type }) => {
      const url = chain === 'legacy' ? await devnet.ensureLegacyChain() : devnet.chainUrl('main');
      const chainId = BigInt(devnet.CHAINS[chain].chainId);
      const account = await devnet.freshAccount({});
      const wallet = new Wallet(account.privateKey);
      if (chain === 'legacy') await fundOnLegacyChain(wallet.address);
      const recipient = Wallet.createRandom().address;
      const result = await transfer(wallet, { recipient, amount: '0.25', asset: 'native' }, { url, chainId });

      expect(result.posts[0]).toEqual(['info', '正在构造主网 Gas 币 (KVL Native) 转账交易...', 'Constructing native Gas (KVL Native) transfer transaction...']);
      expect(result.posts.at(-1)?.[0]).toBe('success');
      const tx = await sentTx(result.hashes.at(-1)!, url);
      expect([tx.type, tx.gasLimit, tx.value, tx.data]).toEqual([type, NATIVE_TRANSFER_GAS, parseEther('0.25'), '0x']);
      if (type === 0) {
        const nodePrice = await read(url, (client) => client.send('eth_gasPrice', []));
        expect(tx.gasPrice).toBe(BigInt(nodePrice));
      }
      expect(await read(url, (client) => client.getBalance(recipient))).toBe(parseEther('0.25'));
      expect(result.cached[0].amount).toBe('0.25 KVL(Native)');
    });

    it.each([
      { name: 'a token transfer above the balance', form: { amount: '5', asset: 'token' as const } },
      { name: 'native coin to a contract that takes none', form: { amount: '1', asset: 'native' as const }, to: CONTRACTS.KVL_TOKEN },
    ])('reports $name as failed and caches nothing', async ({ form, to }) => {
      const wallet = await freshWallet('1');
      const result = await transfer(wallet, { recipient: to ?? Wallet.createRandom().address, ...form });
      expect(result.posts.at(-1)?.[0]).toBe('error');
      expect(result.posts.at(-1)?.[2]).toMatch(/^Transaction failed: /);
      expect([result.cached, result.cleared, result.synced]).toEqual([[], 0, 0]);
    });

    it.each(['1.0000000000000000001', '1e5', '-1'])('sends nothing for the amount %s', async (amount) => {
      const wallet = await freshWallet('10');
      const nonce = () => read(RPC_ENDPOINTS[0], (client) => client.getTransactionCount(wallet.address, 'pending'));
      const before = await nonce();
      for (const asset of ['token', 'native'] as const) {
        const result = await transfer(wallet, { recipient: Wallet.createRandom().address, amount, asset });
        expect(result.posts.at(-1)?.[0]).toBe('error');
        expect(result.posts.at(-1)?.[1]).toMatch(/^交易失败: /);
        if (amount !== '-1') expect(result.posts).toHaveLength(1); // refused before any "constructing" message
        expect(result.cached).toEqual([]);
      }
      expect(await nonce()).toBe(before);
    });
    it('reports a confirmed transfer whose history save fails as sent and clears the form', async () => {
      const wallet = await freshWallet('10');
      const recipient = Wallet.createRandom().address;
      const result = await transfer(wallet, { recipient, amount: '2', asset: 'token' }, { saveFails: true });
      expect(result.posts.at(-1)).toEqual(['success', '转账发送成功，区块确认完成！', 'Transfer sent successfully and block confirmed!']);
      expect(await kvlOf(recipient)).toBe(parseEther('2'));
      expect(result.hashes.at(-1)).toMatch(/^0x[0-9a-f]{64}$/);
      expect([result.cached, result.cleared, result.synced]).toEqual([[], 1, 1]);
      expect(console.error).toHaveBeenCalledWith('[DB] Cache failed:', 'database or disk is full');
    });

    it('refuses to sign for an endpoint that reports another chain, and sends nothing', async () => {
      const wallet = await freshWallet('10');
      const url = await fundOnLegacyChain(wallet.address);
      const reported = devnet.CHAINS.legacy.chainId;
      const nonce = () => read(url, (client) => client.getTransactionCount(wallet.address, 'pending'));
      const before = await nonce();
      for (const asset of ['native', 'token'] as const) {
        const result = await transfer(wallet, { recipient: Wallet.createRandom().address, amount: '1', asset }, { url, chainId: MAIN_CHAIN_ID });
        expect(result.posts.at(-1)).toEqual([
          'error',
          `交易失败: chain id mismatch: expected ${MAIN_CHAIN_ID}, endpoint reports ${reported}`,
          `Transaction failed: chain id mismatch: expected ${MAIN_CHAIN_ID}, endpoint reports ${reported}`,
        ]);
        expect([result.hashes.filter(Boolean), result.cached, result.cleared]).toEqual([[], [], 0]);
      }
      expect(await nonce()).toBe(before);
    });
  });
});
