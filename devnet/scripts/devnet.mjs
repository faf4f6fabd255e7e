#!/usr/bin/env node
// Brings the local KORVEL network up and down.
//   up [--legacy]  start both chains, deploy, start relay and services, seed;
//                  reuses a devnet that is already up and healthy
//   legacy         add the berlin chain (no base fee) to a running devnet
//   reset          both chains and the services back to the seeded state
//   down           stop exactly the processes that `up` recorded
//   status         exit 0 when the devnet is up and healthy, 1 otherwise
// Everything `up` starts is recorded in devnet/state/state.json as soon as it
// starts, so `down` can stop it even after an `up` that died half-way.
import { spawn } from 'node:child_process';
import { closeSync, existsSync, mkdirSync, openSync, readFileSync, renameSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createConnection } from 'node:net';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import {
  ACCOUNT,
  ACCOUNT_COUNT,
  CHAINS,
  DEVNET_DIR,
  HISTORY_SECONDS,
  HOST,
  LOG_DIR,
  NATIVE_BALANCE_ETHER,
  PROFILE_FILE,
  SERVICE_PORTS,
  STATE_DIR,
  STATE_FILE,
  TEST_MNEMONIC,
  chainUrl,
  serviceUrl,
} from '../lib/config.mjs';
import { chainProvider, rawRpc, roleAccount } from '../lib/chain.mjs';
import { compileContracts } from '../lib/compile.mjs';
import { assertMatchesProfile, deployBsc, deployMain, readProfile } from '../lib/deploy.mjs';
import { seedBalances, seedBridge, seedHistory, seedServiceClaims } from '../lib/seed.mjs';

const require = createRequire(import.meta.url);

function anvilBinary() {
  const pkg = `@foundry-rs/anvil-${process.platform}-${process.arch === 'x64' ? 'amd64' : process.arch}`;
  try {
    return join(require.resolve(`${pkg}/package.json`).replace(/package\.json$/, ''), 'bin', 'anvil');
  } catch {
    throw new Error(`${pkg} is not installed: run tools/setup.sh (npm ci in devnet/)`);
  }
}

// ---- state file ----------------------------------------------------------

function readState() {
  try {
    return JSON.parse(readFileSync(STATE_FILE, 'utf8'));
  } catch {
    return null;
  }
}

function writeState(state) {
  mkdirSync(STATE_DIR, { recursive: true });
  const tmp = `${STATE_FILE}.${process.pid}.tmp`;
  writeFileSync(tmp, `${JSON.stringify(state, null, 2)}\n`);
  renameSync(tmp, STATE_FILE);
}

// ---- processes -----------------------------------------------------------

/** True when `pid` runs and its command line still holds `marker` (a pid may be reused). */
function isOurs(pid, marker) {
  try {
    const cmdline = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').join(' ');
    return cmdline.includes(marker);
  } catch {
    return false;
  }
}

function startProcess(state, name, command, args, marker) {
  mkdirSync(LOG_DIR, { recursive: true });
  const logFile = join(LOG_DIR, `${name}.log`);
  const out = openSync(logFile, 'w');
  const child = spawn(command, args, { detached: true, stdio: ['ignore', out, out], cwd: DEVNET_DIR });
  closeSync(out);
  child.unref();
  state.processes.push({ name, pid: child.pid, marker, log: logFile });
  writeState(state);
  return child;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function stopProcess({ name, pid, marker }) {
  if (!isOurs(pid, marker)) return false;
  try {
    process.kill(pid, 'SIGTERM');
  } catch {
    return false;
  }
  for (let i = 0; i < 50 && isOurs(pid, marker); i++) await sleep(60);
  if (isOurs(pid, marker)) {
    console.error(`devnet: ${name} (pid ${pid}) ignored SIGTERM; killing it`);
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // gone meanwhile
    }
  }
  return true;
}

async function stopAll(state) {
  // Services and relay first, chains last, so nobody logs a vanished chain.
  for (const entry of [...state.processes].reverse()) await stopProcess(entry);
}

function logTail(file) {
  try {
    return readFileSync(file, 'utf8').split('\n').slice(-15).join('\n');
  } catch {
    return '(no log)';
  }
}

async function waitUntil(what, entry, probe, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (!isOurs(entry.pid, entry.marker)) throw new Error(`${what} exited during start-up; its log ends:\n${logTail(entry.log)}`);
    try {
      if (await probe()) return;
    } catch {
      // not ready yet
    }
    await sleep(50);
  }
  throw new Error(`${what} did not become ready within ${timeoutMs} ms; its log ends:\n${logTail(entry.log)}`);
}

function portInUse(port) {
  return new Promise((resolve) => {
    const socket = createConnection({ host: HOST, port });
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}

// ---- pieces ----------------------------------------------------------------

async function startChain(state, name, genesisTime) {
  const chain = CHAINS[name];
  const args = [
    '--host', HOST,
    '--port', String(chain.port),
    '--chain-id', String(chain.chainId),
    '--mnemonic', TEST_MNEMONIC,
    '--accounts', String(ACCOUNT_COUNT),
    '--balance', String(NATIVE_BALANCE_ETHER),
  ];
  if (genesisTime) args.push('--timestamp', String(genesisTime));
  if (chain.hardfork) args.push('--hardfork', chain.hardfork);
  startProcess(state, `anvil-${name}`, anvilBinary(), args, `anvil --host ${HOST} --port ${chain.port} `);
  const entry = state.processes.at(-1);
  await waitUntil(`the ${name} chain`, entry, async () => Number(await rawRpc(chainUrl(name), 'eth_chainId')) === chain.chainId);
  state.chains[name] = { url: chainUrl(name), chainId: chain.chainId, port: chain.port, hardfork: chain.hardfork };
  writeState(state);
}

async function startNodeScript(state, name, script, ready) {
  const path = join(DEVNET_DIR, script);
  startProcess(state, name, process.execPath, [path], path);
  await waitUntil(name, state.processes.at(-1), ready);
}

async function addLegacyChain(state, artifacts) {
  await startChain(state, 'legacy', null);
  const provider = chainProvider('legacy');
  const contracts = await deployMain(provider, artifacts);
  assertMatchesProfile(contracts);
  await seedBalances(provider, contracts);
  provider.destroy();
}

async function healthy(state) {
  if (!state || state.status !== 'up') return false;
  if (!state.processes.every((p) => isOurs(p.pid, p.marker))) return false;
  try {
    await rawRpc(chainUrl('main'), 'eth_chainId');
    await rawRpc(chainUrl('bsc'), 'eth_chainId');
    const response = await fetch(`${serviceUrl('control')}/health`, { signal: AbortSignal.timeout(2000) });
    return response.ok;
  } catch {
    return false;
  }
}

/** Snapshots of both chains as seeded, for `reset`. */
async function takeBaseline() {
  return {
    main: await rawRpc(chainUrl('main'), 'evm_snapshot'),
    bsc: await rawRpc(chainUrl('bsc'), 'evm_snapshot'),
  };
}

// ---- commands --------------------------------------------------------------

// Two `up`s at once (two test runs starting together) would fight over the
// ports and the state file: the second waits for the first, then reuses it.
const LOCK_FILE = `${STATE_FILE}.lock`;

async function withUpLock(work) {
  mkdirSync(STATE_DIR, { recursive: true });
  const deadline = Date.now() + 180000;
  for (;;) {
    try {
      writeFileSync(LOCK_FILE, String(process.pid), { flag: 'wx' });
      break;
    } catch (error) {
      if (error.code !== 'EEXIST') throw error;
      const holder = Number(readFileSync(LOCK_FILE, 'utf8'));
      // An empty lock is one being written, unless it has been empty for a while.
      const stale = holder ? !isOurs(holder, 'devnet.mjs') : Date.now() - statSync(LOCK_FILE).mtimeMs > 5000;
      if (stale) {
        rmSync(LOCK_FILE, { force: true }); // left by an `up` that died
        continue;
      }
      if (Date.now() > deadline) throw new Error(`another \`up\` (pid ${holder}) has held ${LOCK_FILE} for too long`);
      await sleep(200);
    }
  }
  try {
    return await work();
  } finally {
    rmSync(LOCK_FILE, { force: true });
  }
}

async function up(withLegacy) {
  const previous = readState();
  if (await healthy(previous)) {
    if (withLegacy && !previous.chains.legacy) await legacy();
    console.log(`devnet: already up (state in ${STATE_FILE})`);
    return;
  }
  if (previous) {
    console.log('devnet: clearing what is left of an earlier devnet');
    await stopAll(previous);
    rmSync(STATE_FILE, { force: true });
  }
  const busy = [];
  for (const port of [CHAINS.main.port, CHAINS.bsc.port, ...(withLegacy ? [CHAINS.legacy.port] : []), ...Object.values(SERVICE_PORTS)]) {
    if (await portInUse(port)) busy.push(port);
  }
  if (busy.length) throw new Error(`port(s) ${busy.join(', ')} on ${HOST} are taken by another program; the devnet needs them`);

  const began = Date.now();
  const state = { status: 'starting', startedAt: new Date().toISOString(), profile: PROFILE_FILE, processes: [], chains: {} };
  writeState(state);
  // Interrupted half-way: stop what has started, so nothing is left behind.
  const onSignal = () => {
    console.error('devnet: up interrupted; stopping what it started');
    stopAll(state).finally(() => {
      rmSync(STATE_FILE, { force: true });
      rmSync(LOCK_FILE, { force: true });
      process.exit(130);
    });
  };
  process.once('SIGINT', onSignal);
  process.once('SIGTERM', onSignal);
  try {
    const artifacts = await compileContracts();
    const now = Math.floor(Date.now() / 1000);
    await startChain(state, 'main', now - HISTORY_SECONDS);
    await startChain(state, 'bsc', null);
    const main = chainProvider('main');
    const bsc = chainProvider('bsc');
    const contracts = { ...(await deployMain(main, artifacts)), ...(await deployBsc(bsc, artifacts)) };
    assertMatchesProfile(contracts);
    state.contracts = contracts;
    writeState(state);

    await seedHistory(main, contracts, now);
    await startNodeScript(state, 'relay', 'services/relay.mjs', async () => logTail(state.processes.at(-1).log).includes('relay started'));
    await startNodeScript(state, 'services', 'services/services.mjs', async () => (await fetch(`${serviceUrl('control')}/health`)).ok);
    await seedBridge(main, bsc, contracts);
    await seedServiceClaims();
    state.baseline = await takeBaseline();
    main.destroy();
    bsc.destroy();
    if (withLegacy) await addLegacyChain(state, artifacts);

    state.services = Object.fromEntries(Object.keys(SERVICE_PORTS).map((name) => [name, serviceUrl(name)]));
    state.accounts = Object.fromEntries(Object.keys(ACCOUNT).map((role) => [role, roleAccount(role).address]));
    state.mnemonic = TEST_MNEMONIC;
    state.status = 'up';
    writeState(state);
    console.log(`devnet: up in ${((Date.now() - began) / 1000).toFixed(1)} s`);
    console.log(`  main chain  ${chainUrl('main')} (chain id ${CHAINS.main.chainId})`);
    console.log(`  second chain ${chainUrl('bsc')} (chain id ${CHAINS.bsc.chainId})`);
    if (state.chains.legacy) console.log(`  legacy chain ${chainUrl('legacy')} (chain id ${CHAINS.legacy.chainId}, no base fee)`);
    console.log(`  faucet ${serviceUrl('faucet')}  gateway ${serviceUrl('gateway')}  web ${serviceUrl('web')}  control ${serviceUrl('control')}`);
    console.log(`  profile ${PROFILE_FILE}, state ${STATE_FILE}`);
  } catch (error) {
    console.error(`devnet: up failed: ${error.message}`);
    await stopAll(state);
    rmSync(STATE_FILE, { force: true });
    process.exitCode = process.exitCode || 1;
  } finally {
    process.off('SIGINT', onSignal);
    process.off('SIGTERM', onSignal);
  }
}

async function legacy() {
  const state = readState();
  if (!(await healthy(state))) throw new Error('the devnet is not up: run `make devnet-up` first');
  if (state.chains.legacy) {
    console.log(`devnet: legacy chain already at ${state.chains.legacy.url}`);
    return;
  }
  if (await portInUse(CHAINS.legacy.port)) throw new Error(`port ${CHAINS.legacy.port} is taken by another program`);
  try {
    await addLegacyChain(state, await compileContracts());
  } catch (error) {
    const entry = state.processes.find((p) => p.name === 'anvil-legacy');
    if (entry) {
      await stopProcess(entry);
      state.processes = state.processes.filter((p) => p !== entry);
    }
    delete state.chains.legacy;
    writeState(state);
    throw error;
  }
  writeState(state);
  console.log(`devnet: legacy chain up at ${chainUrl('legacy')} (chain id ${CHAINS.legacy.chainId}, no base fee)`);
}

/** Back to the seeded state: both chains reverted to the baseline, services reset. */
async function reset() {
  const state = readState();
  if (!(await healthy(state))) throw new Error('the devnet is not up');
  for (const name of ['main', 'bsc']) {
    if ((await rawRpc(chainUrl(name), 'evm_revert', [state.baseline[name]])) !== true) {
      throw new Error(`the ${name} chain cannot go back to its seeded state; run \`make devnet-down\` and \`make devnet-up\``);
    }
  }
  // A revert uses the snapshot up: take the next one at once.
  state.baseline = await takeBaseline();
  writeState(state);
  const response = await fetch(`${serviceUrl('control')}/reset`, { method: 'POST', signal: AbortSignal.timeout(10000) });
  if (!response.ok) throw new Error(`the services did not reset: ${response.status}`);
  console.log('devnet: back to the seeded state');
}

async function down() {
  const state = readState();
  if (!state) {
    console.log('devnet: not up');
    return;
  }
  await stopAll(state);
  rmSync(STATE_FILE, { force: true });
  console.log(`devnet: down (stopped ${state.processes.map((p) => `${p.name}[${p.pid}]`).join(', ') || 'nothing'})`);
}

async function status() {
  const state = readState();
  if (await healthy(state)) {
    console.log(`devnet: up since ${state.startedAt}`);
    return;
  }
  console.log(state ? 'devnet: state file present but not healthy (run `make devnet-down`)' : 'devnet: not up');
  process.exitCode = 1;
}

const [command, ...flags] = process.argv.slice(2);
const commands = {
  up: () => withUpLock(() => up(flags.includes('--legacy'))),
  legacy: () => withUpLock(legacy),
  reset: () => withUpLock(reset),
  down,
  status,
};
if (!(command in commands)) {
  console.error('usage: node devnet/scripts/devnet.mjs up [--legacy] | legacy | reset | down | status');
  process.exit(2);
}
try {
  await commands[command]();
} catch (error) {
  console.error(`devnet: ${command} failed: ${error.message}`);
  process.exitCode = 1;
}
if (!existsSync(PROFILE_FILE)) console.error(`devnet: warning: ${PROFILE_FILE} is missing`);
