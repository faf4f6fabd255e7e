// Compiles devnet/contracts with the pinned solc-js. The result is cached
// under devnet/state keyed by the sources and the compiler version, because
// every `up` needs it and the sources rarely change.
import { createHash } from 'node:crypto';
import { mkdirSync, readdirSync, readFileSync, writeFileSync, renameSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { DEVNET_DIR, STATE_DIR } from './config.mjs';

const SOLC_VERSION = '0.8.26';
const CONTRACTS_DIR = join(DEVNET_DIR, 'contracts');
const CACHE_FILE = join(STATE_DIR, 'artifacts.json');

function readSources() {
  const sources = {};
  for (const file of readdirSync(CONTRACTS_DIR).filter((f) => f.endsWith('.sol')).sort()) {
    sources[file] = { content: readFileSync(join(CONTRACTS_DIR, file), 'utf8') };
  }
  return sources;
}

function standardInput(sources) {
  return {
    language: 'Solidity',
    sources,
    settings: {
      // paris: no PUSH0, so the same bytecode runs on the berlin legacy chain.
      evmVersion: 'paris',
      optimizer: { enabled: true, runs: 200 },
      outputSelection: { '*': { '*': ['abi', 'evm.bytecode.object'] } },
    },
  };
}

/** Returns { ContractName: { abi, bytecode } } for every contract of the sources. */
export async function compileContracts() {
  // Loading the compiler takes seconds: only when the cache does not serve.
  const installed = createRequire(import.meta.url)('solc/package.json').version;
  if (installed !== SOLC_VERSION) throw new Error(`solc ${SOLC_VERSION} expected, found ${installed}`);
  const sources = readSources();
  const input = standardInput(sources);
  const key = createHash('sha256').update(installed).update(JSON.stringify(input)).digest('hex');
  try {
    const cached = JSON.parse(readFileSync(CACHE_FILE, 'utf8'));
    if (cached.key === key) return cached.contracts;
  } catch {
    // no cache or an unreadable one: compile
  }
  const { default: solc } = await import('solc');
  const output = JSON.parse(solc.compile(JSON.stringify(input)));
  const errors = (output.errors ?? []).filter((e) => e.severity === 'error');
  if (errors.length) throw new Error(`contracts do not compile:\n${errors.map((e) => e.formattedMessage).join('\n')}`);
  const contracts = {};
  for (const file of Object.keys(output.contracts)) {
    for (const [name, artifact] of Object.entries(output.contracts[file])) {
      contracts[name] = { abi: artifact.abi, bytecode: `0x${artifact.evm.bytecode.object}` };
    }
  }
  mkdirSync(STATE_DIR, { recursive: true });
  const tmp = `${CACHE_FILE}.${process.pid}.tmp`;
  writeFileSync(tmp, JSON.stringify({ key, contracts }));
  renameSync(tmp, CACHE_FILE);
  return contracts;
}
