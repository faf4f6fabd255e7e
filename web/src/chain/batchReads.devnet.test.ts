// The list loads of the governance and music tabs against the devnet's main
// chain, through a proxy that counts what goes over the wire: the same reads
// and records in JSON-RPC batches, and the same again one call per request
// when the endpoint refuses batches. Runs when the page is built with the
// devnet profile and the devnet is up.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { Interface } from 'ethers';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { GOVERNANCE_ABI, MUSIC_RIGHTS_ABI } from '../catalogue/contracts';
import { loadProposals } from '../tabs/governance/proposals';
import { loadOwnedRights } from '../tabs/nfts/rights';
import { importDevnet, onDevnet, type Devnet } from '../tabs/devnetTesting';
import { RPC_ENDPOINTS } from './endpoints';

type Mode = 'batches' | 'refused with an HTTP error' | 'refused with one error object';

// Forwards every JSON-RPC request to the primary endpoint, noting each HTTP
// request and, per call forwarded, its method and first argument as decoded
// by the contracts' fragments. In the refusing modes a batch (a JSON array)
// is answered with an error instead of being forwarded.
async function proxy(mode: Mode) {
  const requests: number[] = []; // calls per HTTP request
  const calls: string[] = [];
  const abi = new Interface([...MUSIC_RIGHTS_ABI, ...GOVERNANCE_ABI]);
  const server: Server = createServer(async (req, res) => {
    const chunks: Buffer[] = [];
    for await (const chunk of req) chunks.push(chunk as Buffer);
    const body = Buffer.concat(chunks).toString('utf8');
    const parsed = JSON.parse(body);
    const batch: Array<{ method: string; params: Array<{ data?: string }> }> = Array.isArray(parsed) ? parsed : [parsed];
    requests.push(batch.length);
    const refusal = { jsonrpc: '2.0', id: null, error: { code: -32600, message: 'batch requests are not supported' } };
    if (Array.isArray(parsed) && mode === 'refused with an HTTP error') {
      res.writeHead(400, { 'content-type': 'application/json' }).end(JSON.stringify(refusal));
      return;
    }
    if (Array.isArray(parsed) && mode === 'refused with one error object') {
      res.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify(refusal));
      return;
    }
    for (const call of batch) {
      const decoded = call.method === 'eth_call' ? abi.parseTransaction({ data: call.params[0].data ?? '0x' }) : null;
      calls.push(decoded ? `${decoded.name}(${decoded.args.map(String).join(',')})` : call.method);
    }
    const answer = await fetch(RPC_ENDPOINTS[0], { method: 'POST', headers: { 'content-type': 'application/json' }, body });
    res.writeHead(answer.status, { 'content-type': 'application/json' }).end(await answer.text());
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${(server.address() as AddressInfo).port}`,
    requests,
    calls,
    close: () => new Promise<void>((resolve) => server.close(() => resolve())),
  };
}

describe.runIf(onDevnet)('list loads in JSON-RPC batches on the devnet', { timeout: 60_000 }, () => {
  let devnet: Devnet;
  beforeAll(async () => {
    devnet = await importDevnet();
    devnet.state();
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  });
  afterAll(() => vi.restoreAllMocks());

  const rights = () => devnet.seedData.MUSIC_RIGHTS;
  const proposals = () => devnet.seedData.PROPOSALS;

  it.each<[Mode, number]>([
    // the count, then one batch of owners and one of the three rights
    ['batches', 3],
    // the count, the refused batch, then one request per call
    ['refused with an HTTP error', 1 + 1 + 7 + 3],
    ['refused with one error object', 1 + 1 + 7 + 3],
  ])('music rights, endpoint %s: the same reads and records in %i requests', async (mode, requestCount) => {
    const user = devnet.roleAccount('user').address;
    const wire = await proxy(mode);
    try {
      const loaded = await loadOwnedRights(user.toLowerCase(), wire.url);
      const owned = rights().flatMap((right, id) => (right.owner === 'user' && !right.burned ? [id] : []));
      expect(loaded.map((right) => [right.tokenId, right.title])).toEqual(owned.map((id) => [id, rights()[id].beatTitle]));
      // ownerOf for every token, then getRight for the owned ones, in id order
      expect(wire.calls).toEqual([
        'totalMinted()',
        ...rights().map((_, id) => `ownerOf(${id})`),
        ...owned.map((id) => `getRight(${id})`),
      ]);
      expect(wire.requests.length).toBe(requestCount);
    } finally {
      await wire.close();
    }
  });

  it.each<[Mode, number]>([
    ['batches', 2],
    ['refused with an HTTP error', 1 + 1 + 6],
    ['refused with one error object', 1 + 1 + 6],
  ])('proposals, endpoint %s: the same reads and records in %i requests', async (mode, requestCount) => {
    const wire = await proxy(mode);
    try {
      const loaded = await loadProposals(wire.url);
      expect(loaded.map((p) => [p.id, p.status, p.title])).toEqual(proposals().map((p) => [p.id, p.status, p.title]));
      expect(wire.calls).toEqual(['proposalCount()', ...proposals().map((p) => `proposals(${p.id})`)]);
      expect(wire.requests.length).toBe(requestCount);
    } finally {
      await wire.close();
    }
  });
});
