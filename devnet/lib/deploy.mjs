// Deploys the contracts in a fixed order from a fixed account per chain on a
// fresh chain, so that every address follows from the deployer and its nonce.
import { readFileSync } from 'node:fs';
import { Contract, ContractFactory, getCreateAddress, parseUnits } from 'ethers';
import { PROFILE_FILE } from './config.mjs';
import { confirm, roleAccount } from './chain.mjs';

export const KVL_SUPPLY = parseUnits('100000000', 18);

// Deployer nonce of each deployment, per chain. Changing this order changes
// the addresses, and with them the committed devnet profile.
const MAIN_ORDER = ['KVL_TOKEN', 'MUSIC_RIGHTS_NFT', 'BEAT_MARKETPLACE', 'KVL_STAKING', 'KVL_GOVERNANCE', 'BSC_BRIDGE'];
const BSC_ORDER = ['KVL_MIRROR_TOKEN', 'BSC_MIRROR_BRIDGE'];

export function expectedAddresses() {
  const deployer = roleAccount('deployer').address;
  const addresses = {};
  MAIN_ORDER.forEach((key, nonce) => (addresses[key] = getCreateAddress({ from: deployer, nonce })));
  const mirrorDeployer = roleAccount('mirrorDeployer').address;
  BSC_ORDER.forEach((key, nonce) => (addresses[key] = getCreateAddress({ from: mirrorDeployer, nonce })));
  return addresses;
}

export function readProfile() {
  return JSON.parse(readFileSync(PROFILE_FILE, 'utf8'));
}

/** Throws, naming every difference, unless the deployment matches the committed profile. */
export function assertMatchesProfile(deployed, profile = readProfile()) {
  const wrong = Object.entries(deployed)
    .filter(([key, address]) => (profile.contracts[key] ?? '').toLowerCase() !== address.toLowerCase())
    .map(([key, address]) => `${key}: deployed at ${address}, profile says ${profile.contracts[key]}`);
  if (wrong.length) {
    throw new Error(`deployed addresses differ from ${PROFILE_FILE}:\n  ${wrong.join('\n  ')}`);
  }
}

async function deployOne(deployer, artifact, args, expectedNonce) {
  const nonce = await deployer.getNonce('pending');
  if (nonce !== expectedNonce) {
    throw new Error(`deployer nonce is ${nonce}, expected ${expectedNonce}: the chain is not fresh`);
  }
  const factory = new ContractFactory(artifact.abi, artifact.bytecode, deployer);
  const contract = await factory.deploy(...args, { nonce });
  await confirm(contract.deploymentTransaction());
  return contract.getAddress();
}

/** The main-chain set; also used for the legacy chain, where it lands at the same addresses. */
export async function deployMain(provider, artifacts) {
  const deployer = roleAccount('deployer', provider);
  const relay = roleAccount('relay').address;
  const at = {};
  at.KVL_TOKEN = await deployOne(deployer, artifacts.KvlToken, [KVL_SUPPLY], 0);
  at.MUSIC_RIGHTS_NFT = await deployOne(deployer, artifacts.MusicRightsNft, [], 1);
  at.BEAT_MARKETPLACE = await deployOne(deployer, artifacts.BeatMarketplace, [at.MUSIC_RIGHTS_NFT, at.KVL_TOKEN], 2);
  at.KVL_STAKING = await deployOne(deployer, artifacts.KvlStaking, [at.KVL_TOKEN], 3);
  at.KVL_GOVERNANCE = await deployOne(deployer, artifacts.KvlGovernance, [at.KVL_TOKEN], 4);
  at.BSC_BRIDGE = await deployOne(deployer, artifacts.BscBridge, [at.KVL_TOKEN, relay], 5);
  return at;
}

export async function deployBsc(provider, artifacts) {
  const deployer = roleAccount('mirrorDeployer', provider);
  const relay = roleAccount('relay').address;
  const at = {};
  at.KVL_MIRROR_TOKEN = await deployOne(deployer, artifacts.KvlMirrorToken, [], 0);
  at.BSC_MIRROR_BRIDGE = await deployOne(deployer, artifacts.MirrorBridge, [at.KVL_MIRROR_TOKEN, relay], 1);
  const mirror = new Contract(at.KVL_MIRROR_TOKEN, artifacts.KvlMirrorToken.abi, deployer);
  await confirm(mirror.setBridge(at.BSC_MIRROR_BRIDGE));
  return at;
}
