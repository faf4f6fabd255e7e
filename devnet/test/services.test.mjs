// The service stubs as the wallet reaches them: the faucet (status, one gas
// claim per address), the API gateway (allocation claims, the "/rpc" proxy,
// the second manifest) and the main web host, with the control calls tests
// use to make a host misbehave.
import { after, afterEach, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { formatEther } from 'ethers';
import * as devnet from '../lib/testing.mjs';

const faucet = devnet.serviceUrl('faucet');
const gateway = devnet.serviceUrl('gateway');
const web = devnet.serviceUrl('web');
const MANIFEST_URLS = { web: `${web}/download/desktop/latest.json`, gateway: `${gateway}/api/desktop/latest.json` };

let main;
let snap;
before(async () => {
  main = devnet.chainProvider('main');
  snap = await devnet.snapshot();
});
afterEach(() => devnet.resetServices());
after(async () => {
  await devnet.restore(snap);
  main.destroy();
});

async function call(url, { body, raw, method = body === undefined && raw === undefined ? 'GET' : 'POST' } = {}) {
  const response = await fetch(url, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: raw ?? (body === undefined ? undefined : JSON.stringify(body)),
    signal: AbortSignal.timeout(15000),
  });
  const text = await response.text();
  let json = null;
  try {
    json = JSON.parse(text);
  } catch {
    // not JSON: callers look at text
  }
  return { status: response.status, json, text, headers: response.headers };
}

const claimStatus = async (address) => (await call(`${faucet}/api/claim-status?address=${address}`)).json.claimed;

test('faucet: one 10 KVL gas claim per address, reported by the claim status', async () => {
  const fresh = await devnet.freshAccount({ native: '0', chains: [] });
  assert.equal(await claimStatus(fresh.address), false);

  const first = await call(`${faucet}/api/claim`, { body: { address: fresh.address } });
  assert.equal(first.status, 200);
  assert.match(first.json.txHash, /^0x[0-9a-f]{64}$/);
  assert.equal(formatEther(await main.getBalance(fresh.address)), '10.0');
  assert.equal((await main.getTransaction(first.json.txHash)).to, fresh.address);

  // Any spelling of the same address is the same claimant.
  assert.equal(await claimStatus(fresh.address.toLowerCase()), true);
  const again = await call(`${faucet}/api/claim`, { body: { address: fresh.address.toLowerCase() } });
  assert.equal(again.status, 409);
  assert.match(again.json.error, /already claimed/);
  assert.equal(formatEther(await main.getBalance(fresh.address)), '10.0');

  assert.equal(await claimStatus(devnet.roleAccount('holderA').address), true, 'seeded claim');
  assert.equal(await claimStatus(devnet.roleAccount('user').address), false, 'the test account may still claim');
});

test('faucet: claims sent at the same moment for one address pay once', async () => {
  const fresh = await devnet.freshAccount({ native: '0', chains: [] });
  const answers = await Promise.all([1, 2, 3].map(() => call(`${faucet}/api/claim`, { body: { address: fresh.address } })));
  assert.deepEqual(answers.map((a) => a.status).sort(), [200, 409, 409]);
  assert.equal(formatEther(await main.getBalance(fresh.address)), '10.0');
});

test('faucet and gateway refuse malformed requests with a JSON error', async () => {
  const user = devnet.roleAccount('user').address;
  const cases = [
    [`${faucet}/api/claim-status?address=0x1234`, {}, 400],
    [`${faucet}/api/claim-status`, {}, 400],
    [`${faucet}/api/claim`, { raw: 'not json' }, 400],
    [`${faucet}/api/claim`, { body: { address: 'alice.eth' } }, 400],
    [`${faucet}/api/claim`, { raw: JSON.stringify({ address: 'x'.repeat(70000) }) }, 413],
    [`${gateway}/api/claims`, { body: { address: user, email: '   ', orderId: '' } }, 400],
    [`${gateway}/api/claims`, { body: { address: '0xnot', email: 'demo@korvel.test', orderId: '' } }, 400],
    [`${gateway}/api/claims`, { raw: '[1,2]' }, 400],
    [`${faucet}/no/such/path`, {}, 404],
  ];
  for (const [url, options, status] of cases) {
    const answer = await call(url, options);
    assert.equal(answer.status, status, url);
    assert.equal(typeof answer.json?.error, 'string', url);
  }
});

test('gateway: allocation claims are checked against the seeded table and paid in KVL', async () => {
  const token = devnet.catalogueContract('KVL_TOKEN', devnet.fragments.TOKEN_ABI, main);
  const claimant = (await devnet.freshAccount({ chains: [] })).address;
  const claim = (email, orderId) => call(`${gateway}/api/claims`, { body: { address: claimant, email, orderId } });
  const paid = async (before) => formatEther((await token.balanceOf(claimant)) - before);

  const cases = [
    { email: 'demo@korvel.test', orderId: 'ORD-2001', status: 404, paid: '0.0' }, // someone else's order
    { email: 'nobody@korvel.test', orderId: '', status: 404, paid: '0.0' },
    { email: 'DEMO@korvel.test', orderId: 'ORD-1002', status: 200, paid: '250.0' }, // e-mail case does not matter
    { email: 'demo@korvel.test', orderId: 'ORD-1002', status: 409, paid: '0.0' },
    { email: 'demo@korvel.test', orderId: '', status: 200, paid: '1500.0' }, // no order id: what is left of the e-mail
    { email: 'demo@korvel.test', orderId: '', status: 409, paid: '0.0' },
    { email: 'redeemed@korvel.test', orderId: 'ORD-3001', status: 409, paid: '0.0' }, // redeemed by the seed
  ];
  for (const c of cases) {
    const before = await token.balanceOf(claimant);
    const answer = await claim(c.email, c.orderId);
    assert.equal(answer.status, c.status, `${c.email} ${c.orderId}`);
    assert.equal(await paid(before), c.paid, `${c.email} ${c.orderId}`);
    if (c.status === 200) assert.match(answer.json.txHash, /^0x[0-9a-f]{64}$/);
    else assert.equal(typeof answer.json.error, 'string');
  }

  // A reset brings back the seeded table state.
  await devnet.resetServices();
  assert.equal((await claim('demo@korvel.test', 'ORD-1001')).status, 200);
});

test('gateway: /rpc proxies JSON-RPC to the main chain until switched off', async () => {
  const rpc = (method) => call(`${gateway}/rpc`, { body: { jsonrpc: '2.0', id: 7, method, params: [] } });
  const on = await rpc('eth_chainId');
  assert.equal(on.status, 200);
  assert.deepEqual(on.json, { jsonrpc: '2.0', id: 7, result: `0x${devnet.CHAINS.main.chainId.toString(16)}` });
  assert.equal((await rpc('eth_blockNumber')).json.result, `0x${(await main.getBlockNumber()).toString(16)}`);

  await devnet.setRpcProxy(false);
  const off = await rpc('eth_chainId');
  assert.equal(off.status, 503);
  assert.equal(typeof off.json.error.message, 'string');
  await devnet.setRpcProxy(true);
  assert.equal((await rpc('eth_chainId')).status, 200);
});

test('every host answers CORS preflights and replies with "*"', async () => {
  for (const url of [`${faucet}/api/claim`, `${gateway}/api/claims`, `${gateway}/rpc`, MANIFEST_URLS.web, MANIFEST_URLS.gateway]) {
    const preflight = await fetch(url, {
      method: 'OPTIONS',
      headers: { Origin: 'korvel://app', 'Access-Control-Request-Method': 'POST', 'Access-Control-Request-Headers': 'content-type' },
    });
    assert.ok(preflight.status >= 200 && preflight.status < 300, url);
    assert.equal(preflight.headers.get('access-control-allow-origin'), '*', url);
    assert.match(preflight.headers.get('access-control-allow-headers'), /content-type/i, url);
  }
  const plain = await call(`${faucet}/api/claim-status?address=${devnet.roleAccount('user').address}`);
  assert.equal(plain.headers.get('access-control-allow-origin'), '*');
});

test('manifests: both hosts serve the default release until a test sets another', async () => {
  for (const [host, url] of Object.entries(MANIFEST_URLS)) {
    const served = await call(url);
    assert.equal(served.status, 200);
    assert.deepEqual(served.json, devnet.seedData.defaultManifest(), host);
  }
  const custom = { version: 'v1.9.0', notes: 'a\n\nb', mandatory: 1 };
  await devnet.setManifest('gateway', custom);
  assert.deepEqual((await call(MANIFEST_URLS.gateway)).json, custom);
  assert.deepEqual((await call(MANIFEST_URLS.web)).json, devnet.seedData.defaultManifest(), 'the other host is untouched');

  await devnet.setRawManifest('web', '{"version": ', { status: 200 });
  const broken = await call(MANIFEST_URLS.web);
  assert.equal(broken.text, '{"version": ');
  await devnet.setRawManifest('web', 'oops', { status: 500, contentType: 'text/plain' });
  assert.equal((await call(MANIFEST_URLS.web)).status, 500);

  const page = await call(`${web}/download/desktop/`);
  assert.equal(page.status, 200);
  assert.match(page.headers.get('content-type'), /text\/html/);
});

test('hosts can be made to answer 404, stall before or after the head, or be down', async () => {
  const url = MANIFEST_URLS.web;
  const fetchWithin = (ms) => fetch(url, { signal: AbortSignal.timeout(ms) });

  await devnet.setHostMode('web', '404');
  assert.equal((await fetchWithin(2000)).status, 404);
  assert.equal((await call(MANIFEST_URLS.gateway)).status, 200, 'modes are per host');

  await devnet.setHostMode('web', 'stall');
  await assert.rejects(fetchWithin(400), { name: 'TimeoutError' });

  await devnet.setHostMode('web', 'stall-body');
  const head = await fetchWithin(2000);
  assert.equal(head.status, 200);
  const body = head.text();
  const outcome = await Promise.race([body.then(() => 'body ended'), new Promise((resolve) => setTimeout(() => resolve('still waiting'), 400))]);
  assert.equal(outcome, 'still waiting');

  await devnet.setHostMode('web', 'down');
  await assert.rejects(fetchWithin(2000), (error) => error.cause?.code === 'ECONNREFUSED');
  await body.catch(() => {}); // the reset below drops the held response

  await devnet.setHostMode('web', 'normal');
  assert.equal((await fetchWithin(2000)).status, 200);
});
