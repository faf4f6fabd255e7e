// JSON-RPC requests one balance sync sends, counted at a proxy in front of
// each chain. The least a sync can do is three: native balance, token balance
// and mirror balance. The received-transfers refresh that follows each sync
// adds its own requests, counted apart: at least two (the latest block and
// one page of logs).
import { appendFileSync } from 'node:fs';
import { expect, it } from 'vitest';
import { syncBalances } from '../src/chain/balances';
import { RPC_ENDPOINTS, BSC_RPC_ENDPOINT } from '../src/chain/endpoints';
import { loadReceivedTransfers } from '../src/dashboard/received';
import type { StatusLevel } from '../src/pageTypes';
import { rpcProxy } from '../src/tabs/devnetTesting';

const MINIMUM = 3;
const RECEIVED_MINIMUM = 2;
const ROUNDS = 5;

it('counts the requests of a balance sync and of the received-transfers refresh after it', async () => {
  const main = await rpcProxy(RPC_ENDPOINTS[0]);
  const bsc = await rpcProxy(BSC_RPC_ENDPOINT);
  const address = '0xf39Fd6e51aad88F6F4ce6aB8827279cffFb92266';
  const posts: StatusLevel[] = [];
  const syncMethods: string[] = [];
  const receivedMethods: string[] = [];
  // Takes what the proxies recorded since the last call.
  const drain = () => [...main.methods.splice(0), ...bsc.methods.splice(0)];
  let rows = 0;
  for (let round = 0; round < ROUNDS; round += 1) {
    await syncBalances(
      address,
      {
        setBusy: () => undefined,
        setNativeBalance: () => undefined,
        setTokenBalance: () => undefined,
        setMirrorBalance: () => undefined,
        setCachedTxs: () => undefined,
        postStatus: (level) => posts.push(level),
      },
      { endpoints: [main.url, RPC_ENDPOINTS[1]], bscEndpoint: bsc.url, loadCachedTxs: async () => [] },
    );
    syncMethods.push(...drain());
    rows = (await loadReceivedTransfers(address, { url: main.url })).length;
    receivedMethods.push(...drain());
  }
  await main.close();
  await bsc.close();
  expect(posts).toEqual(Array(ROUNDS).fill('success'));
  expect(rows).toBeGreaterThan(0);
  const perSync = syncMethods.length / ROUNDS;
  const receivedPerSync = receivedMethods.length / ROUNDS;
  const lines = [
    `# requests per balance sync: ${perSync} (${[...new Set(syncMethods)].join(', ')})`,
    `ratio page_sync_rpc_requests_per_minimum ${(perSync / MINIMUM).toFixed(2)} target 1.00`,
    `# added after each sync by the received-transfers refresh: ${receivedPerSync} (${[...new Set(receivedMethods)].join(', ')}; ${rows} rows); ${perSync + receivedPerSync} per sync in all`,
    `ratio page_sync_received_requests_per_minimum ${(receivedPerSync / RECEIVED_MINIMUM).toFixed(2)} target 1.00`,
  ];
  console.log(lines.join('\n'));
  if (process.env.BENCH_OUT) appendFileSync(process.env.BENCH_OUT, lines.join('\n') + '\n');
});
