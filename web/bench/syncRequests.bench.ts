// JSON-RPC requests one balance sync sends, counted at a proxy in front of
// each chain. The least a sync can do is three: native balance, token balance
// and mirror balance.
import { appendFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { expect, it } from 'vitest';
import { syncBalances } from '../src/chain/balances';
import { RPC_ENDPOINTS, BSC_RPC_ENDPOINT } from '../src/chain/endpoints';
import type { StatusLevel } from '../src/pageTypes';

const MINIMUM = 3;
const ROUNDS = 5;

// Forwards every POST to `target` and counts the JSON-RPC calls in it (each
// member of a batch counts).
async function countingProxy(target: string, methods: string[]): Promise<{ url: string; server: Server }> {
  const server = createServer(async (req, res) => {
    const chunks: Buffer[] = [];
    for await (const chunk of req) chunks.push(chunk as Buffer);
    const body = Buffer.concat(chunks).toString('utf8');
    const parsed = JSON.parse(body);
    for (const call of Array.isArray(parsed) ? parsed : [parsed]) methods.push(call.method);
    const answer = await fetch(target, { method: 'POST', headers: { 'content-type': 'application/json' }, body });
    res.writeHead(answer.status, { 'content-type': 'application/json' }).end(await answer.text());
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${(server.address() as AddressInfo).port}`, server };
}

it('counts the requests of a balance sync', async () => {
  const methods: string[] = [];
  const main = await countingProxy(RPC_ENDPOINTS[0], methods);
  const bsc = await countingProxy(BSC_RPC_ENDPOINT, methods);
  const address = '0xf39Fd6e51aad88F6F4ce6aB8827279cffFb92266';
  const posts: StatusLevel[] = [];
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
  }
  main.server.close();
  bsc.server.close();
  expect(posts).toEqual(Array(ROUNDS).fill('success'));
  const perSync = methods.length / ROUNDS;
  const lines = [
    `# requests per balance sync: ${perSync} (${[...new Set(methods)].join(', ')})`,
    `ratio page_sync_rpc_requests_per_minimum ${(perSync / MINIMUM).toFixed(2)} target 1.00`,
  ];
  console.log(lines.join('\n'));
  if (process.env.BENCH_OUT) appendFileSync(process.env.BENCH_OUT, lines.join('\n') + '\n');
});
