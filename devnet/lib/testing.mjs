// What test suites need to use the running devnet: its state and profile,
// providers and wallets, snapshots of both chains, time travel, and the
// control calls of the service stubs.
//
//   import * as devnet from '<repo>/devnet/lib/testing.mjs';
//   const snap = await devnet.snapshot();      // both chains + services baseline
//   ...                                         // send transactions, change hosts
//   await devnet.restore(snap);                 // chains back, services reset
//
// Both chains are always snapshotted and reverted together: the relay pairs
// locks on one with mints on the other, and a half-reverted pair would leave
// the bridges disagreeing.
import { readFileSync } from 'node:fs';
import { Contract, Wallet, parseEther } from 'ethers';
import { CHAINS, PROFILE_FILE, STATE_FILE, TEST_MNEMONIC, chainUrl, serviceUrl } from './config.mjs';
import { chainProvider, confirm, roleAccount, testAccount } from './chain.mjs';
import * as fragments from './fragments.mjs';
import * as seedData from './seed-data.mjs';

export { fragments, seedData, confirm, chainProvider, roleAccount, testAccount, TEST_MNEMONIC, CHAINS, chainUrl, serviceUrl };

/** The state `up` wrote; throws with the fix when the devnet is not up. */
export function state() {
  let parsed;
  try {
    parsed = JSON.parse(readFileSync(STATE_FILE, 'utf8'));
  } catch {
    throw new Error('the devnet is not up: run `make devnet-up` first');
  }
  if (parsed.status !== 'up') throw new Error(`the devnet is not ready (status ${parsed.status})`);
  return parsed;
}

export function profile() {
  return JSON.parse(readFileSync(PROFILE_FILE, 'utf8'));
}

export const address = (key) => profile().contracts[key];

/** A contract of the catalogue through one of its fragment sets, on a provider or signer. */
export function catalogueContract(key, abi, runner) {
  return new Contract(address(key), abi, runner);
}

// ---- accounts ------------------------------------------------------------------

/**
 * A new random account with native coin on the given chains and, optionally,
 * KVL on the main chain: for tests that need an account nobody else touched.
 */
export async function freshAccount({ native = '100', kvl = '0', chains = ['main', 'bsc'] } = {}) {
  const wallet = Wallet.createRandom();
  for (const name of chains) {
    const provider = chainProvider(name);
    await provider.send('anvil_setBalance', [wallet.address, `0x${parseEther(native).toString(16)}`]);
    provider.destroy();
  }
  if (kvl !== '0') {
    const main = chainProvider('main');
    const token = catalogueContract('KVL_TOKEN', fragments.TOKEN_ABI, roleAccount('deployer', main));
    await confirm(token.transfer(wallet.address, parseEther(kvl)));
    main.destroy();
  }
  return wallet;
}

// ---- snapshots and time ----------------------------------------------------------

async function onChains(names, method, paramsFor) {
  const out = {};
  for (const name of names) {
    const provider = chainProvider(name);
    out[name] = await provider.send(method, paramsFor(name));
    provider.destroy();
  }
  return out;
}

const PAIRED_CHAINS = ['main', 'bsc'];

/** Snapshots both chains. Take it before a test changes anything. */
export async function snapshot() {
  return onChains(PAIRED_CHAINS, 'evm_snapshot', () => []);
}

/**
 * Reverts both chains to the snapshot (which is then used up) and resets the
 * services: hosts answer normally, default manifests, proxy on, claims as seeded.
 */
export async function restore(snap) {
  const reverted = await onChains(PAIRED_CHAINS, 'evm_revert', (name) => [snap[name]]);
  for (const [name, ok] of Object.entries(reverted)) {
    if (ok !== true) throw new Error(`evm_revert on the ${name} chain failed`);
  }
  await resetServices();
}

/** Moves the chain's clock forward and mines a block at the new time. */
export async function timeTravel(seconds, chain = 'main') {
  const provider = chainProvider(chain);
  await provider.send('evm_increaseTime', [seconds]);
  await provider.send('evm_mine', []);
  const block = await provider.getBlock('latest');
  provider.destroy();
  return block.timestamp;
}

/** Polls `check` until it gives a truthy value (returned) or the time is up. */
export async function waitFor(what, check, timeoutMs = 15000, everyMs = 100) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, everyMs));
  }
}

// ---- service stubs -----------------------------------------------------------------

async function control(path, body) {
  const response = await fetch(`${serviceUrl('control')}${path}`, {
    method: body === undefined ? 'GET' : 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(10000),
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(`devnet control ${path}: ${answer.error}`);
  return answer;
}

export const HOSTS = Object.freeze(['faucet', 'gateway', 'web']);

/**
 * How a host answers from now on: "normal", "404" (every path), "stall" (never
 * sends the response head), "stall-body" (sends a 200 head and part of a body,
 * then nothing), or "down" (refuses connections).
 */
export const setHostMode = (host, mode) => control(`/hosts/${host}`, { mode });

/** The manifest a host ("web" or "gateway") serves: any JSON value. */
export const setManifest = (host, manifest) => control(`/manifest/${host}`, { manifest });

/** A manifest body served verbatim, for bodies that are not JSON or statuses other than 200. */
export const setRawManifest = (host, raw, { status = 200, contentType = 'application/json' } = {}) =>
  control(`/manifest/${host}`, { raw, status, contentType });

/** Switches the gateway's "/rpc" proxy; off, it answers 503. */
export const setRpcProxy = (enabled) => control('/rpc-proxy', { enabled });

export const resetServices = () => control('/reset', {});

export const servicesState = () => control('/state');

/**
 * Adds the berlin chain (no base fee) when it is not running yet and returns
 * its URL. It holds the main-chain contracts at the same addresses and the
 * seeded KVL balances, but no history; snapshots leave it alone.
 */
export async function ensureLegacyChain() {
  if (!state().chains.legacy) {
    const { execFile } = await import('node:child_process');
    const { promisify } = await import('node:util');
    const script = new URL('../scripts/devnet.mjs', import.meta.url).pathname;
    await promisify(execFile)(process.execPath, [script, 'legacy'], { timeout: 120000 });
  }
  return chainUrl('legacy');
}

/** Whole-KVL text to base units (18 decimals). */
export const parseKvl = (text) => parseEther(text);
