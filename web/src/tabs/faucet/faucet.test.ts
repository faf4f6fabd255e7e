import { createServer, type IncomingMessage, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { allocationClaimMessage, gasClaimMessage, requestAllocationClaim, requestGasClaim, type ClaimHosts } from './claims';
import { loadClaimStatus } from './claimStatus';
import { hasEmail } from './replies';

const ADDRESS = '0xAbC0000000000000000000000000000000000001';

describe('e-mail test', () => {
  it.each([
    ['', false],
    ['   ', false],
    ['\t\n', false],
    ['a@b.example', true],
    // the form is the gateway's business
    ['not-an-address', true],
  ])('%j -> %s', (text, expected) => {
    expect(hasEmail(text)).toBe(expected);
  });
});

// A stand-in for the faucet service and the gateway: every path answers with
// the reply queued for it and records what it was sent.
interface Reply {
  status: number;
  body: string;
}
interface Received {
  method: string;
  url: string;
  contentType: string | undefined;
  body: string;
}

describe('faucet service and gateway exchanges', () => {
  let server: Server;
  let hosts: ClaimHosts;
  const replies = new Map<string, Reply>();
  const received: Received[] = [];

  const readBody = (request: IncomingMessage) =>
    new Promise<string>((resolve) => {
      let text = '';
      request.on('data', (chunk) => (text += chunk));
      request.on('end', () => resolve(text));
    });

  beforeAll(async () => {
    server = createServer(async (request, response) => {
      const body = await readBody(request);
      received.push({ method: request.method ?? '', url: request.url ?? '', contentType: request.headers['content-type'], body });
      const path = (request.url ?? '').split('?')[0];
      const reply = replies.get(path) ?? { status: 404, body: '{}' };
      response.writeHead(reply.status, { 'Content-Type': 'application/json' });
      response.end(reply.body);
    });
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    const base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
    hosts = { faucetHost: `${base}/faucet`, apiHost: `${base}/gateway` };
  });

  afterAll(async () => {
    await new Promise<void>((resolve) => server.close(() => resolve()));
  });

  beforeEach(() => {
    replies.clear();
    received.length = 0;
  });

  describe('loadClaimStatus', () => {
    // A true value sets the flag, a false or missing one clears it; a reply
    // that is no success, or no JSON, leaves it as it was.
    it.each([
      ['claimed true', { status: 200, body: '{"claimed":true}' }, false, true],
      ['claimed a non-zero number', { status: 200, body: '{"claimed":-2}' }, false, true],
      ['claimed the text "false"', { status: 200, body: '{"claimed":"false"}' }, false, true],
      ['claimed an empty object', { status: 200, body: '{"claimed":{}}' }, false, true],
      ['claimed an empty list', { status: 200, body: '{"claimed":[]}' }, false, true],
      ['claimed false', { status: 200, body: '{"claimed":false}' }, true, false],
      ['claimed 0', { status: 200, body: '{"claimed":0}' }, true, false],
      ['claimed an empty text', { status: 200, body: '{"claimed":""}' }, true, false],
      ['claimed null', { status: 200, body: '{"claimed":null}' }, true, false],
      ['no claimed member', { status: 200, body: '{"other":true}' }, true, false],
      ['error status', { status: 500, body: '{"claimed":false}' }, true, true],
      ['body not JSON', { status: 200, body: 'oops' }, true, true],
    ])('%s', async (_name, reply, before, after) => {
      replies.set('/faucet/api/claim-status', reply);
      let claimed = before;
      const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
      await loadClaimStatus(ADDRESS, (value) => (claimed = value), { faucetHost: hosts.faucetHost });
      warn.mockRestore();
      expect(claimed).toBe(after);
      expect(received).toEqual([
        { method: 'GET', url: `/faucet/api/claim-status?address=${ADDRESS}`, contentType: undefined, body: '' },
      ]);
    });

    it('asks nothing for an empty address', async () => {
      const setClaimed = vi.fn();
      await loadClaimStatus('', setClaimed, { faucetHost: hosts.faucetHost });
      expect(received).toEqual([]);
      expect(setClaimed).not.toHaveBeenCalled();
    });

    it('leaves the flag alone when the service cannot be reached', async () => {
      const setClaimed = vi.fn();
      const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
      await loadClaimStatus(ADDRESS, setClaimed, { faucetHost: 'http://127.0.0.1:1' });
      expect(setClaimed).not.toHaveBeenCalled();
      expect(warn).toHaveBeenCalledWith('Failed to fetch Faucet status:', expect.anything());
      warn.mockRestore();
    });
  });

  describe('gas claim', () => {
    it('posts the address as JSON to the faucet service', async () => {
      replies.set('/faucet/api/claim', { status: 200, body: '{"txHash":"0xfeed"}' });
      const reply = await requestGasClaim(ADDRESS, hosts);
      expect(received).toEqual([
        { method: 'POST', url: '/faucet/api/claim', contentType: 'application/json', body: JSON.stringify({ address: ADDRESS }) },
      ]);
      expect(gasClaimMessage(reply)).toEqual([
        'success',
        '成功领取 10 KVL Gas 币！TX: 0xfeed',
        '10 KVL Gas claimed successfully! TX: 0xfeed',
      ]);
    });

    it.each([
      ['success without txHash', { status: 200, body: '{}' }, ['success', '成功领取 10 KVL Gas 币！TX: ', '10 KVL Gas claimed successfully! TX: ']],
      ['refusal with error', { status: 429, body: '{"error":"already claimed"}' }, ['error', '申领失败: already claimed', 'Claim failed: already claimed']],
      ['refusal without error', { status: 400, body: '{}' }, ['error', '申领失败: 未知服务器错误', 'Claim failed: Unknown server error']],
    ])('%s', async (_name, reply, expected) => {
      replies.set('/faucet/api/claim', reply);
      expect(gasClaimMessage(await requestGasClaim(ADDRESS, hosts))).toEqual(expected);
    });

    it.each([
      ['a refusal whose body is not JSON', { status: 502, body: '<html>bad gateway</html>' }],
      ['a success whose body is not JSON', { status: 200, body: 'done' }],
    ])('%s reads as a request failure', async (_name, reply) => {
      replies.set('/faucet/api/claim', reply);
      const [level, zh, en] = gasClaimMessage(await requestGasClaim(ADDRESS, hosts));
      expect(level).toBe('error');
      expect(zh.startsWith('Faucet 接口请求失败: ')).toBe(true);
      expect(en.startsWith('Faucet request failed: ')).toBe(true);
      expect(en).not.toContain('Unknown server error');
    });

    it('reports an unreachable service with the failure text', async () => {
      const [level, , en] = gasClaimMessage(await requestGasClaim(ADDRESS, { ...hosts, faucetHost: 'http://127.0.0.1:1' }));
      expect(level).toBe('error');
      expect(en).toMatch(/^Faucet request failed: .+/);
    });
  });

  describe('allocation claim', () => {
    it('posts the trimmed fields, an empty order id included, to the gateway', async () => {
      replies.set('/gateway/api/claims', { status: 201, body: '{}' });
      const reply = await requestAllocationClaim(ADDRESS, '  buyer@example.com ', '   ', hosts);
      expect(received).toEqual([
        {
          method: 'POST',
          url: '/gateway/api/claims',
          contentType: 'application/json',
          body: JSON.stringify({ address: ADDRESS, email: 'buyer@example.com', orderId: '' }),
        },
      ]);
      expect(allocationClaimMessage(reply)).toEqual([
        'success',
        '空投认领成功！系统正在分发代币，请稍后刷新。',
        'Airdrop claimed successfully! Distributing tokens, please refresh.',
      ]);
    });

    it.each([
      ['refusal without error', { status: 404, body: '{"detail":"none"}' }, ['error', '兑付核对失败: 未找到有效申购额度', 'Claim verification failed: No valid balance found']],
      ['refusal with error', { status: 403, body: '{"error":"order mismatch"}' }, ['error', '兑付核对失败: order mismatch', 'Claim verification failed: order mismatch']],
    ])('%s', async (_name, reply, expected) => {
      replies.set('/gateway/api/claims', reply);
      expect(allocationClaimMessage(await requestAllocationClaim(ADDRESS, 'a@b.example', 'ORD-1', hosts))).toEqual(expected);
    });

    it('reads a refusal whose body is not JSON as a request failure', async () => {
      replies.set('/gateway/api/claims', { status: 500, body: 'Internal Server Error' });
      const [level, zh, en] = allocationClaimMessage(await requestAllocationClaim(ADDRESS, 'a@b.example', '', hosts));
      expect(level).toBe('error');
      expect(zh.startsWith('兑付接口请求失败: ')).toBe(true);
      expect(en.startsWith('Claim request failed: ')).toBe(true);
    });
  });
});
