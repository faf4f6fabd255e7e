// Fixed facts of the local network. Ports, chain ids, the phrase and the
// order of deployment never change, so the contract addresses and the
// committed devnet profile never change either.
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';

export const DEVNET_DIR = dirname(dirname(fileURLToPath(import.meta.url)));
export const REPO_DIR = dirname(DEVNET_DIR);
export const STATE_DIR = join(DEVNET_DIR, 'state');
export const STATE_FILE = join(STATE_DIR, 'state.json');
export const LOG_DIR = join(STATE_DIR, 'logs');
export const PROFILE_FILE = join(REPO_DIR, 'config', 'profiles', 'devnet.json');

// A public test phrase: every account below is known to the world and must
// never hold anything of value.
export const TEST_MNEMONIC = 'test test test test test test test test test test test junk';

// Account index (m/44'/60'/0'/0/INDEX of the test phrase) of each role.
export const ACCOUNT = Object.freeze({
  user: 0, // the account a wallet gets when it imports the test phrase
  holderA: 1,
  holderB: 2,
  holderC: 3,
  treasury: 6, // pays allocation claims
  faucet: 7, // pays gas claims
  mirrorDeployer: 5, // its own account, so no second-chain address repeats a main-chain one
  relay: 8,
  deployer: 9,
});
export const ACCOUNT_COUNT = 10;
export const NATIVE_BALANCE_ETHER = 10000;

export const HOST = '127.0.0.1';
export const CHAINS = Object.freeze({
  main: { port: 18545, chainId: 7077, hardfork: null },
  bsc: { port: 18546, chainId: 7097, hardfork: null },
  // Blocks without a base fee, for the legacy-transaction path; started on demand.
  legacy: { port: 18547, chainId: 7078, hardfork: 'berlin' },
});
export const SERVICE_PORTS = Object.freeze({
  faucet: 18600,
  gateway: 18601,
  web: 18602,
  control: 18609,
});

export const chainUrl = (name) => `http://${HOST}:${CHAINS[name].port}`;
export const serviceUrl = (name) => `http://${HOST}:${SERVICE_PORTS[name]}`;

// The main chain's clock starts this far in the past so that the seed can lay
// down a history (ended stakes, closed proposals) and then catch up with now.
export const HISTORY_SECONDS = 60 * 24 * 3600;
