// Lays down the devnet's history on freshly deployed chains. The main chain's
// clock starts in the past (see HISTORY_SECONDS); each step is stamped at its
// day in that history, and the clock catches up with now before the bridge
// transfers and the service claims, which need the relay and the services.
import { Contract, parseUnits } from 'ethers';
import { compileContracts } from './compile.mjs';
import { confirm, roleAccount } from './chain.mjs';
import { serviceUrl } from './config.mjs';
import { STAKING_ABI, GOVERNANCE_ABI, TOKEN_ABI, BRIDGE_ABI, MIRROR_BRIDGE_ABI } from './fragments.mjs';
import {
  ALLOCATIONS,
  KVL_DISTRIBUTION,
  MUSIC_RIGHTS,
  STAKING_REWARD_RESERVE,
  USER_BRIDGE,
  USER_INCOMING,
} from './seed-data.mjs';

const DAY = 24 * 3600;
const kvlUnits = (text) => parseUnits(text, 18);

/** Stamps the next block at `daysFromNow` (negative: the past) relative to `now`. */
async function atDay(provider, now, daysFromNow) {
  await provider.send('evm_setNextBlockTimestamp', [now + Math.round(daysFromNow * DAY)]);
}

/** KVL for everyone; the main-chain part of any chain with the main-chain set deployed. */
export async function seedBalances(provider, contracts) {
  const deployer = roleAccount('deployer', provider);
  const kvl = new Contract(contracts.KVL_TOKEN, TOKEN_ABI, deployer);
  for (const [role, amount] of Object.entries(KVL_DISTRIBUTION)) {
    await confirm(kvl.transfer(roleAccount(role).address, kvlUnits(amount)));
  }
  await confirm(kvl.transfer(contracts.KVL_STAKING, kvlUnits(STAKING_REWARD_RESERVE)));
}

/** The main chain's past, from 60 days ago up to now. `now` is the wall clock in seconds. */
export async function seedHistory(provider, contracts, now) {
  const artifacts = await compileContracts();
  const as = (role) => roleAccount(role, provider);
  const kvlOf = (role) => new Contract(contracts.KVL_TOKEN, TOKEN_ABI, as(role));
  const stakingOf = (role) => new Contract(contracts.KVL_STAKING, STAKING_ABI, as(role));
  const governanceOf = (role) => new Contract(contracts.KVL_GOVERNANCE, artifacts.KvlGovernance.abi, as(role));
  const rights = (role) => new Contract(contracts.MUSIC_RIGHTS_NFT, artifacts.MusicRightsNft.abi, as(role));

  await atDay(provider, now, -59);
  await seedBalances(provider, contracts);

  await atDay(provider, now, -58);
  for (const right of MUSIC_RIGHTS) {
    const owner = as(right.owner).address;
    const creator = as(right.creator).address;
    await confirm(rights('deployer').mint(owner, right.beatTitle, right.style, kvlUnits(right.price), creator, right.isExclusive));
  }

  const stake = async (role, amount, lockDays) => {
    const units = kvlUnits(amount);
    await confirm(kvlOf(role).approve(contracts.KVL_STAKING, units));
    await confirm(stakingOf(role).stake(units, lockDays));
  };
  const vote = (role, id, support) => confirm(governanceOf(role).vote(id, support));
  const propose = (role, title, description, quadratic) => confirm(governanceOf(role).propose(title, description, quadratic));

  await atDay(provider, now, -55);
  await stake('user', '1000', 30); // user position 0
  await atDay(provider, now, -50);
  await stake('user', '2000', 90); // user position 1
  await atDay(provider, now, -45);
  await stake('user', '500', 30); // closed again below
  await atDay(provider, now, -40);
  await confirm(stakingOf('user').claimReward(0));
  await propose('holderA', 'Fund the KORVEL artist grant pool', 'Move 250,000 KVL from the treasury into a grant pool for independent producers.', false);
  await vote('holderA', 1, true);
  await vote('holderB', 1, true);
  await vote('user', 1, true);
  await vote('holderC', 1, false);
  await atDay(provider, now, -38);
  await propose('holderB', 'Raise the bridge fee to 0.5%', 'Fund relay operations from a higher fee on KORVEL L1 -> BSC transfers.', false);
  await vote('holderB', 2, true);
  await vote('holderA', 2, false);
  await atDay(provider, now, -36);
  await propose('holderA', 'Add a 730-day staking tier', 'A Diamond tier at 55% APR for two-year locks. Weighted quadratically.', true);
  await vote('holderA', 3, true);
  await vote('holderB', 3, true);
  await vote('holderC', 3, false);
  await atDay(provider, now, -30);
  await stake('holderA', '10000', 90);
  await atDay(provider, now, -28);
  await confirm(governanceOf('holderC').execute(3));
  await atDay(provider, now, -20);
  await propose('holderB', 'Move the music catalogue to a new storage network', 'Withdrawn by the proposer after the storage costs were revised.', false);
  await confirm(rights('holderB').burn(MUSIC_RIGHTS.findIndex((r) => r.burned)));
  await atDay(provider, now, -19);
  await confirm(governanceOf('holderB').cancel(4));
  await atDay(provider, now, -14);
  await confirm(stakingOf('user').unstake(2));
  await atDay(provider, now, -10);
  await stake('user', '5000', 180); // user position 2
  await atDay(provider, now, -USER_INCOMING.daysAgo);
  await confirm(kvlOf(USER_INCOMING.from).transfer(as('user').address, kvlUnits(USER_INCOMING.amount)));
  await atDay(provider, now, -3);
  await propose('holderA', 'Choose the next featured genre', 'Quadratic vote: Guofeng trap for "for", ambient for "against".', true);
  await vote('holderB', 5, true);
  await vote('holderC', 5, false);
  await atDay(provider, now, -2);
  await stake('user', '800', 365); // user position 3
  await atDay(provider, now, -1);
  await propose('holderC', 'List mKVL on a second exchange', 'Apply for a second mKVL listing on BNB Smart Chain.', false);
  await vote('holderA', 6, true);

  // Catch up with the wall clock; from here on blocks follow it.
  await provider.send('evm_setNextBlockTimestamp', [Math.floor(Date.now() / 1000)]);
  await provider.send('evm_mine', []);
}

async function waitFor(what, check, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (await check()) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
}

/** Bridge transfers through the running relay: the user's 300 KVL over and 40 mKVL back. */
export async function seedBridge(mainProvider, bscProvider, contracts) {
  const user = roleAccount('user');
  const kvl = new Contract(contracts.KVL_TOKEN, TOKEN_ABI, user.connect(mainProvider));
  const mirror = new Contract(contracts.KVL_MIRROR_TOKEN, TOKEN_ABI, user.connect(bscProvider));
  const locked = kvlUnits(USER_BRIDGE.locked);
  const burned = kvlUnits(USER_BRIDGE.burned);

  await confirm(kvl.approve(contracts.BSC_BRIDGE, locked));
  await confirm(new Contract(contracts.BSC_BRIDGE, BRIDGE_ABI, user.connect(mainProvider)).lockAndBridge(locked));
  await waitFor('the relay to mint the seed lock', async () => (await mirror.balanceOf(user.address)) === locked);

  const kvlBefore = await kvl.balanceOf(user.address);
  await confirm(mirror.approve(contracts.BSC_MIRROR_BRIDGE, burned));
  await confirm(new Contract(contracts.BSC_MIRROR_BRIDGE, MIRROR_BRIDGE_ABI, user.connect(bscProvider)).burnAndBridge(burned));
  await waitFor('the relay to release the seed burn', async () => (await kvl.balanceOf(user.address)) === kvlBefore + burned);
}

async function post(url, body) {
  const response = await fetch(url, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
    signal: AbortSignal.timeout(20000),
  });
  const answer = await response.json().catch(() => ({}));
  if (!response.ok) throw new Error(`${url}: ${response.status} ${answer.error ?? ''}`);
  return answer;
}

/** Claims made through the services themselves, then kept as what a reset returns to. */
export async function seedServiceClaims() {
  await post(`${serviceUrl('faucet')}/api/claim`, { address: roleAccount('holderA').address });
  const redeemed = ALLOCATIONS.find((a) => a.email.startsWith('redeemed@'));
  await post(`${serviceUrl('gateway')}/api/claims`, { address: roleAccount('holderB').address, email: redeemed.email, orderId: redeemed.orderId });
  await post(`${serviceUrl('control')}/baseline`, {});
}
