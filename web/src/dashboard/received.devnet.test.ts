// The received-transfers list against the devnet's real token and gateway.
// Runs when the page is built with the devnet profile
// (KORVEL_PROFILE=config/profiles/devnet.json) and the devnet is up.
import { Contract, Wallet, parseEther } from 'ethers';
import { describe, expect, it } from 'vitest';
import { CONTRACTS, TOKEN_TRANSFER_ABI } from '../catalogue/contracts';
import { defaultProvider, readClientFor, withClient } from '../chain/clients';
import { RPC_ENDPOINTS } from '../chain/endpoints';
import { onDevnet, rpcProxy, useSnapshottedDevnet } from '../tabs/devnetTesting';
import { profileHosts, requestAllocationClaim } from '../tabs/faucet/claims';
import { loadReceivedTransfers } from './received';

const DAY = 24 * 3600;

describe.runIf(onDevnet)('received transfers on the devnet', { timeout: 60_000 }, () => {
  const devnet = useSnapshottedDevnet();

  const main = <T>(work: (client: ReturnType<typeof readClientFor>) => Promise<T>) => withClient(readClientFor(RPC_ENDPOINTS[0]), work);
  const blockOf = (hash: string) => main(async (client) => (await client.getTransactionReceipt(hash))!.blockNumber);
  const timeOfBlock = (n: number) => main(async (client) => (await client.getBlock(n))!.timestamp);

  // `count` payments of 1, 2, ... KVL from a funded account to `to`, one block each.
  async function pay(to: string, count: number): Promise<string[]> {
    const payer = new Wallet((await devnet().freshAccount({ kvl: '100' })).privateKey);
    return withClient(defaultProvider(), async (client) => {
      const token = new Contract(CONTRACTS.KVL_TOKEN, TOKEN_TRANSFER_ABI, payer.connect(client));
      const hashes: string[] = [];
      for (let i = 1; i <= count; i += 1) {
        const tx = await token.transfer(to, parseEther(String(i)));
        await tx.wait(1);
        hashes.push(tx.hash);
      }
      return hashes;
    });
  }

  it('lists the seeded payment to the test account among its transfers, newest first', async () => {
    const user = devnet().roleAccount('user').address;
    const { from, amount, daysAgo } = devnet().seedData.USER_INCOMING;
    const rows = await loadReceivedTransfers(user);
    const payment = rows.find((row) => row.from_address === devnet().roleAccount(from).address && row.amount === `${amount}.0 KVL(Token)`);
    expect(payment).toBeDefined();
    expect(Math.abs(payment!.timestamp - (Date.now() / 1000 - daysAgo * DAY))).toBeLessThan(DAY / 2);
    expect(rows.length).toBeGreaterThan(1);
    const order = rows.map((row) => [row.blockNumber, row.logIndex]);
    expect(order).toEqual([...order].sort((a, b) => b[0] - a[0] || b[1] - a[1]));
  });

  it('an allocation claim shows as a row from the treasury with its hash, amount and block time', async () => {
    const account = Wallet.createRandom().address;
    expect(await loadReceivedTransfers(account)).toEqual([]);
    const allocation = devnet().seedData.ALLOCATIONS[0];
    const reply = await requestAllocationClaim(account, allocation.email, allocation.orderId, profileHosts());
    expect(reply.kind).toBe('accepted');
    const txHash = (reply as { body: { txHash: string } }).body.txHash;

    const [row] = await loadReceivedTransfers(account);
    const block = await blockOf(txHash);
    expect(row).toEqual({
      tx_hash: txHash,
      from_address: devnet().roleAccount('treasury').address,
      amount: `${allocation.amount}.0 KVL(Token)`,
      timestamp: await timeOfBlock(block),
      blockNumber: block,
      logIndex: expect.any(Number),
    });
  });

  it('reads no further back than the start block, and stops paging once it has enough rows', async () => {
    const account = Wallet.createRandom().address;
    const hashes = await pay(account, 3);
    const blocks = await Promise.all(hashes.map(blockOf));
    const amounts = (rows: { amount: string }[]) => rows.map((row) => row.amount);

    const proxy = await rpcProxy(RPC_ENDPOINTS[0]);
    try {
      const onePerPage = { url: proxy.url, pageBlocks: 1, maxPages: 1000 };
      expect(amounts(await loadReceivedTransfers(account, { ...onePerPage, fromBlock: blocks[0] }))).toEqual([
        '3.0 KVL(Token)',
        '2.0 KVL(Token)',
        '1.0 KVL(Token)',
      ]);
      expect(amounts(await loadReceivedTransfers(account, { ...onePerPage, fromBlock: blocks[1] }))).toEqual(['3.0 KVL(Token)', '2.0 KVL(Token)']);

      proxy.methods.length = 0;
      const latest = await main((client) => client.getBlockNumber());
      expect(amounts(await loadReceivedTransfers(account, { ...onePerPage, fromBlock: 0, rows: 2 }))).toEqual(['3.0 KVL(Token)', '2.0 KVL(Token)']);
      // Pages from the latest block down to the second payment's block, no further.
      const pages = proxy.methods.filter((method) => method === 'eth_getLogs').length;
      expect(pages).toBeGreaterThanOrEqual(latest - blocks[1] + 1);
      expect(pages).toBeLessThanOrEqual(latest - blocks[1] + 3); // blocks the relay may add meanwhile
    } finally {
      await proxy.close();
    }
  });

  it('reads each block time once from a node whose logs carry no time', async () => {
    const account = Wallet.createRandom().address;
    const hashes = await pay(account, 2);
    const proxy = await rpcProxy(RPC_ENDPOINTS[0], (method, reply) => {
      if (method !== 'eth_getLogs') return reply;
      const { result, ...rest } = reply as { result: Record<string, unknown>[] };
      return { ...rest, result: result.map(({ blockTimestamp: _dropped, ...log }) => log) };
    });
    try {
      const rows = await loadReceivedTransfers(account, { url: proxy.url });
      const times = await Promise.all(hashes.map(async (hash) => timeOfBlock(await blockOf(hash))));
      expect(rows.map((row) => [row.tx_hash, row.timestamp])).toEqual([
        [hashes[1], times[1]],
        [hashes[0], times[0]],
      ]);
      expect(proxy.methods.filter((method) => method === 'eth_getBlockByHash')).toHaveLength(2);

      proxy.methods.length = 0;
      await loadReceivedTransfers(account, { url: proxy.url });
      expect(proxy.methods).toEqual(['eth_blockNumber', 'eth_getLogs']);
    } finally {
      await proxy.close();
    }
  });
});
