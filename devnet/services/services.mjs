#!/usr/bin/env node
// The product's HTTP services as the devnet plays them: the faucet service,
// the API gateway (allocation claims, the "/rpc" proxy to the main chain and
// the second update manifest) and the main web host (first update manifest
// and the download page), plus a control port through which tests change how
// each host behaves. One process serves every port.
import http from 'node:http';
import { Contract, getAddress, isAddress, parseEther, parseUnits } from 'ethers';
import { CHAINS, HOST, SERVICE_PORTS } from '../lib/config.mjs';
import { chainProvider, roleAccount, waitForReceipt } from '../lib/chain.mjs';
import { readProfile } from '../lib/deploy.mjs';
import { TOKEN_ABI } from '../lib/fragments.mjs';
import { ALLOCATIONS, FAUCET_DRIP_ETHER, defaultManifest } from '../lib/seed-data.mjs';
import { downloadPage } from './download-page.mjs';

const MAX_BODY_BYTES = 64 * 1024;
const MAX_CONTROL_BODY_BYTES = 1024 * 1024;
const HOST_MODES = ['normal', '404', 'stall', 'stall-body', 'down'];
const MANIFEST_HOSTS = ['web', 'gateway'];

const provider = chainProvider('main');
const profile = readProfile();
const faucetWallet = roleAccount('faucet', provider);
const treasury = roleAccount('treasury', provider);
const kvl = new Contract(profile.contracts.KVL_TOKEN, TOKEN_ABI, treasury);

// ---- state that tests may change and reset --------------------------------

const claimedGas = new Set(); // lower-case addresses; includes claims in flight
const redeemedOrders = new Set(); // allocation keys "email|orderId"
let baseline = { claimedGas: [], redeemedOrders: [] };
const hosts = {};
let rpcProxyEnabled = true;

function freshManifest() {
  return { kind: 'json', value: defaultManifest() };
}

// ---- helpers ---------------------------------------------------------------

class HttpError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

function cors(res) {
  res.setHeader('Access-Control-Allow-Origin', '*');
  res.setHeader('Access-Control-Allow-Methods', 'GET, POST, OPTIONS');
  res.setHeader('Access-Control-Allow-Headers', 'Content-Type, Accept');
  res.setHeader('Access-Control-Max-Age', '600');
}

function sendJson(res, status, value) {
  const body = JSON.stringify(value);
  res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': Buffer.byteLength(body) });
  res.end(body);
}

function readBody(req, limit) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    let tooLarge = false;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > limit) tooLarge = true;
      else chunks.push(chunk);
    });
    // The rest of an oversized body is read and dropped, so that the client
    // gets the 413 rather than a connection reset in the middle of its upload.
    req.on('end', () => (tooLarge ? reject(new HttpError(413, 'request body too large')) : resolve(Buffer.concat(chunks))));
    req.on('error', reject);
  });
}

async function readJson(req, limit = MAX_BODY_BYTES) {
  const raw = (await readBody(req, limit)).toString('utf8');
  try {
    const value = JSON.parse(raw);
    if (value === null || typeof value !== 'object' || Array.isArray(value)) throw new Error('not an object');
    return value;
  } catch {
    throw new HttpError(400, 'request body must be a JSON object');
  }
}

async function readControlBody(req) {
  const raw = (await readBody(req, MAX_CONTROL_BODY_BYTES)).toString('utf8');
  if (raw.trim() === '') return {};
  try {
    return JSON.parse(raw);
  } catch {
    throw new HttpError(400, 'control body must be JSON');
  }
}

function requireAddress(value) {
  if (typeof value !== 'string' || !isAddress(value)) throw new HttpError(400, 'invalid address');
  return getAddress(value);
}

// Every send of one account goes through its own queue: parallel requests
// would otherwise pick the same nonce.
function serialQueue() {
  let tail = Promise.resolve();
  return (job) => {
    const run = tail.then(job, job);
    tail = run.catch(() => {});
    return run;
  };
}
const faucetQueue = serialQueue();
const treasuryQueue = serialQueue();

async function confirmed(send) {
  const tx = await send();
  await waitForReceipt(provider, tx.hash);
  return tx.hash;
}

// ---- faucet service --------------------------------------------------------

async function faucetClaimStatus(url, res) {
  const address = requireAddress(url.searchParams.get('address'));
  sendJson(res, 200, { address, claimed: claimedGas.has(address.toLowerCase()) });
}

async function faucetClaim(req, res) {
  const body = await readJson(req);
  const address = requireAddress(body.address);
  const key = address.toLowerCase();
  // Marked before sending, so a second request during the first cannot be paid too.
  if (claimedGas.has(key)) throw new HttpError(409, 'This address has already claimed its onboarding gas');
  claimedGas.add(key);
  try {
    const txHash = await faucetQueue(() =>
      confirmed(() => faucetWallet.sendTransaction({ to: address, value: parseEther(FAUCET_DRIP_ETHER) })),
    );
    sendJson(res, 200, { txHash, amount: `${FAUCET_DRIP_ETHER}.0` });
  } catch (error) {
    claimedGas.delete(key);
    throw new HttpError(502, `faucet transfer failed: ${error.shortMessage ?? error.message}`);
  }
}

// ---- API gateway -----------------------------------------------------------

const orderKey = (allocation) => `${allocation.email}|${allocation.orderId}`;

/** The unredeemed allocations that a claim asks for; an empty order id asks for all of the address's e-mail. */
function matchAllocations(email, orderId) {
  const wanted = ALLOCATIONS.filter(
    (a) => a.email.toLowerCase() === email.toLowerCase() && (orderId === '' || a.orderId.toLowerCase() === orderId.toLowerCase()),
  );
  if (!wanted.length) throw new HttpError(404, 'No allocation found for this email and order ID');
  const open = wanted.filter((a) => !redeemedOrders.has(orderKey(a)));
  if (!open.length) throw new HttpError(409, 'Allocation already claimed');
  return open;
}

async function gatewayClaim(req, res) {
  const body = await readJson(req);
  const address = requireAddress(body.address);
  const email = typeof body.email === 'string' ? body.email.trim() : '';
  const orderId = typeof body.orderId === 'string' ? body.orderId.trim() : '';
  if (!email) throw new HttpError(400, 'email is required');
  const open = matchAllocations(email, orderId);
  open.forEach((a) => redeemedOrders.add(orderKey(a)));
  const total = open.reduce((sum, a) => sum + parseUnits(a.amount, 18), 0n);
  try {
    const txHash = await treasuryQueue(() => confirmed(() => kvl.transfer(address, total)));
    sendJson(res, 200, { txHash, orders: open.map((a) => a.orderId), amount: open.reduce((s, a) => s + Number(a.amount), 0).toString() });
  } catch (error) {
    open.forEach((a) => redeemedOrders.delete(orderKey(a)));
    throw new HttpError(502, `allocation transfer failed: ${error.shortMessage ?? error.message}`);
  }
}

async function gatewayRpc(req, res) {
  if (!rpcProxyEnabled) {
    sendJson(res, 503, { jsonrpc: '2.0', id: null, error: { code: -32603, message: 'JSON-RPC proxy is switched off' } });
    return;
  }
  const body = await readBody(req, MAX_CONTROL_BODY_BYTES);
  await new Promise((resolve) => {
    const upstream = http.request(
      { host: HOST, port: CHAINS.main.port, method: 'POST', path: '/', headers: { 'Content-Type': 'application/json', 'Content-Length': body.length } },
      (answer) => {
        res.writeHead(answer.statusCode ?? 502, { 'Content-Type': answer.headers['content-type'] ?? 'application/json' });
        answer.pipe(res);
        answer.on('end', resolve);
      },
    );
    upstream.on('error', (error) => {
      if (!res.headersSent) sendJson(res, 502, { jsonrpc: '2.0', id: null, error: { code: -32603, message: `main chain unreachable: ${error.message}` } });
      resolve();
    });
    upstream.end(body);
  });
}

// ---- manifests and the download page ----------------------------------------

function serveManifest(name, res) {
  const manifest = hosts[name].manifest;
  if (manifest.kind === 'json') sendJson(res, 200, manifest.value);
  else {
    res.writeHead(manifest.status, { 'Content-Type': manifest.contentType });
    res.end(manifest.body);
  }
}

function serveDownloadPage(res) {
  const manifest = hosts.web.manifest.kind === 'json' ? hosts.web.manifest.value : null;
  const html = downloadPage(manifest);
  res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Content-Length': Buffer.byteLength(html) });
  res.end(html);
}

// ---- routing ---------------------------------------------------------------

const routes = {
  faucet: async (req, res, url) => {
    if (req.method === 'GET' && url.pathname === '/api/claim-status') return faucetClaimStatus(url, res);
    if (req.method === 'POST' && url.pathname === '/api/claim') return faucetClaim(req, res);
    throw new HttpError(404, 'not found');
  },
  gateway: async (req, res, url) => {
    if (req.method === 'POST' && url.pathname === '/api/claims') return gatewayClaim(req, res);
    if (req.method === 'POST' && url.pathname === '/rpc') return gatewayRpc(req, res);
    if (req.method === 'GET' && url.pathname === '/api/desktop/latest.json') return serveManifest('gateway', res);
    throw new HttpError(404, 'not found');
  },
  web: async (req, res, url) => {
    if (req.method === 'GET' && url.pathname === '/download/desktop/latest.json') return serveManifest('web', res);
    if (req.method === 'GET' && (url.pathname === '/' || url.pathname.startsWith('/download/desktop/'))) return serveDownloadPage(res);
    throw new HttpError(404, 'not found');
  },
};

async function handleProduct(name, req, res) {
  const host = hosts[name];
  cors(res);
  if (host.mode === 'stall') {
    host.held.add(res);
    res.on('close', () => host.held.delete(res));
    return; // the head never comes
  }
  if (host.mode === 'stall-body') {
    host.held.add(res);
    res.on('close', () => host.held.delete(res));
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.write('{"version":'); // the rest never comes
    return;
  }
  if (req.method === 'OPTIONS') {
    res.writeHead(204);
    res.end();
    return;
  }
  if (host.mode === '404') throw new HttpError(404, 'not found');
  await routes[name](req, res, new URL(req.url, `http://${HOST}`));
}

function wrap(handler) {
  return (req, res) => {
    handler(req, res).catch((error) => {
      if (res.headersSent) {
        res.destroy();
        return;
      }
      const status = error instanceof HttpError ? error.status : 500;
      if (status === 500) console.error(error);
      sendJson(res, status, { error: error.message });
    });
  };
}

function listen(server, port) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, HOST, () => {
      server.off('error', reject);
      resolve();
    });
  });
}

function releaseHeld(host) {
  for (const res of host.held) res.destroy();
  host.held.clear();
}

async function setMode(name, mode) {
  const host = hosts[name];
  if (!HOST_MODES.includes(mode)) throw new HttpError(400, `mode must be one of ${HOST_MODES.join(', ')}`);
  releaseHeld(host);
  if (mode === 'down' && host.server.listening) {
    await new Promise((resolve) => {
      host.server.close(() => resolve());
      host.server.closeAllConnections();
    });
  }
  if (mode !== 'down' && !host.server.listening) await listen(host.server, SERVICE_PORTS[name]);
  host.mode = mode;
}

// ---- control port --------------------------------------------------------------

function describe() {
  return {
    hosts: Object.fromEntries(
      Object.entries(hosts).map(([name, h]) => [name, { url: `http://${HOST}:${SERVICE_PORTS[name]}`, mode: h.mode, manifest: h.manifest ?? null }]),
    ),
    rpcProxyEnabled,
    claimedGas: [...claimedGas],
    redeemedOrders: [...redeemedOrders],
  };
}

function setManifest(name, body) {
  if (!MANIFEST_HOSTS.includes(name)) throw new HttpError(404, `no manifest on host ${name}`);
  if (body.default === true) hosts[name].manifest = freshManifest();
  else if ('manifest' in body) hosts[name].manifest = { kind: 'json', value: body.manifest };
  else if (typeof body.raw === 'string') {
    hosts[name].manifest = {
      kind: 'raw',
      body: body.raw,
      status: Number.isInteger(body.status) ? body.status : 200,
      contentType: typeof body.contentType === 'string' ? body.contentType : 'application/json',
    };
  } else throw new HttpError(400, 'give "manifest" (any JSON value), "raw" (a text body) or "default": true');
}

async function resetAll() {
  for (const name of Object.keys(hosts)) {
    await setMode(name, 'normal');
    if (MANIFEST_HOSTS.includes(name)) hosts[name].manifest = freshManifest();
  }
  rpcProxyEnabled = true;
  claimedGas.clear();
  baseline.claimedGas.forEach((a) => claimedGas.add(a));
  redeemedOrders.clear();
  baseline.redeemedOrders.forEach((k) => redeemedOrders.add(k));
}

async function handleControl(req, res) {
  const url = new URL(req.url, `http://${HOST}`);
  const parts = url.pathname.split('/').filter(Boolean);
  if (req.method === 'GET' && url.pathname === '/health') return sendJson(res, 200, { ok: true });
  if (req.method === 'GET' && url.pathname === '/state') return sendJson(res, 200, describe());
  if (req.method !== 'POST') throw new HttpError(404, 'not found');
  const body = await readControlBody(req);
  if (parts[0] === 'hosts' && parts.length === 2 && parts[1] in hosts) await setMode(parts[1], body.mode);
  else if (parts[0] === 'manifest' && parts.length === 2) setManifest(parts[1], body);
  else if (url.pathname === '/rpc-proxy') {
    if (typeof body.enabled !== 'boolean') throw new HttpError(400, '"enabled" must be true or false');
    rpcProxyEnabled = body.enabled;
  } else if (url.pathname === '/baseline') baseline = { claimedGas: [...claimedGas], redeemedOrders: [...redeemedOrders] };
  else if (url.pathname === '/reset') await resetAll();
  else throw new HttpError(404, 'not found');
  sendJson(res, 200, describe());
}

// ---- start -----------------------------------------------------------------------

for (const name of ['faucet', 'gateway', 'web']) {
  const server = http.createServer(wrap((req, res) => handleProduct(name, req, res)));
  hosts[name] = { server, mode: 'normal', held: new Set(), manifest: MANIFEST_HOSTS.includes(name) ? freshManifest() : undefined };
  await listen(server, SERVICE_PORTS[name]);
}
const control = http.createServer(wrap(handleControl));
await listen(control, SERVICE_PORTS.control);
console.log(`services listening: ${Object.entries(SERVICE_PORTS).map(([n, p]) => `${n}=${p}`).join(' ')}`);

for (const signal of ['SIGTERM', 'SIGINT']) {
  process.on(signal, () => {
    for (const host of Object.values(hosts)) releaseHeld(host);
    process.exit(0);
  });
}
