// Fixed facts of the local network. Ports, chain ids, the phrase and the
// order of deployment never change, so the contract addresses and the
// committed devnet profile never change either.
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';

export const DEVNET_DIR = dirname(dirname(fileURLToPath(import.meta.url)));
export const REPO_DIR = dirname(DEVNET_DIR);
export const STATE_DIR = join(DEVNET_DIR, 'state');

// Several people share one machine: KORVEL_DEVNET_PORT_OFFSET moves a second
// devnet (ports, state file, logs) out of the way of the one on the standard
// ports. Only the standard one matches the committed profile's URLs; the
// contract addresses are the same for both.
export const PORT_OFFSET = (() => {
  const text = process.env.KORVEL_DEVNET_PORT_OFFSET ?? '0';
  const value = Number(text);
  if (!Number.isInteger(value) || value < 0 || value > 1000) throw new Error(`KORVEL_DEVNET_PORT_OFFSET must be an integer from 0 to 1000, not "${text}"`);
  return value;
})();
const suffix = PORT_OFFSET ? `-${PORT_OFFSET}` : '';
export const STATE_FILE = join(STATE_DIR, `state${suffix}.json`);
export const LOG_DIR = join(STATE_DIR, `logs${suffix}`);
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
  main: { port: 18545 + PORT_OFFSET, chainId: 7077, hardfork: null },
  bsc: { port: 18546 + PORT_OFFSET, chainId: 7097, hardfork: null },
  // Blocks without a base fee, for the legacy-transaction path; started on demand.
  legacy: { port: 18547 + PORT_OFFSET, chainId: 7078, hardfork: 'berlin' },
});
export const SERVICE_PORTS = Object.freeze({
  faucet: 18600 + PORT_OFFSET,
  gateway: 18601 + PORT_OFFSET,
  web: 18602 + PORT_OFFSET,
  control: 18609 + PORT_OFFSET,
});

export const chainUrl = (name) => `http://${HOST}:${CHAINS[name].port}`;
export const serviceUrl = (name) => `http://${HOST}:${SERVICE_PORTS[name]}`;

// The main chain's clock starts this far in the past so that the seed can lay
// down a history (ended stakes, closed proposals) and then catch up with now.
export const HISTORY_SECONDS = 60 * 24 * 3600;
