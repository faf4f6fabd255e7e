// Staking as the wallet uses it: stake pulls approved KVL, each lock period
// has its fixed rate, rewards grow with time, claims pay them, and unstake
// waits for the lock to end.
import { after, afterEach, before, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import * as devnet from '../lib/testing.mjs';

const { STAKING_ABI, TOKEN_ABI } = devnet.fragments;
const kvl = devnet.parseKvl;
const DAY = 24 * 3600;

let provider;
let snap;
before(() => (provider = devnet.chainProvider('main')));
after(() => provider.destroy());
beforeEach(async () => (snap = await devnet.snapshot()));
afterEach(() => devnet.restore(snap));

async function staker(amount) {
  const wallet = (await devnet.freshAccount({ kvl: amount, chains: ['main'] })).connect(provider);
  return {
    wallet,
    token: devnet.catalogueContract('KVL_TOKEN', TOKEN_ABI, wallet),
    staking: devnet.catalogueContract('KVL_STAKING', STAKING_ABI, wallet),
  };
}

async function stakeApproved(s, amount, lockDays) {
  await devnet.confirm(s.token.approve(devnet.address('KVL_STAKING'), amount));
  return devnet.confirm(s.staking.stake(amount, lockDays));
}

test('stake records the rate of its lock period and refuses other periods', async () => {
  const s = await staker('1000');
  const table = [
    [30, 800n],
    [90, 1500n],
    [180, 2500n],
    [365, 4000n],
  ];
  for (const [lockDays] of table) await stakeApproved(s, kvl('100'), lockDays);
  const stakes = await s.staking.getStakes(s.wallet.address);
  assert.deepEqual(stakes.map((p) => [Number(p.lockDays), p.apr]), table);

  for (const lockDays of [0, 29, 60, 366]) {
    await devnet.confirm(s.token.approve(devnet.address('KVL_STAKING'), kvl('1')));
    await assert.rejects(s.staking.stake(kvl('1'), lockDays), /unsupported lock period/, `lock ${lockDays}`);
  }
  await assert.rejects(s.staking.stake(0n, 30), /amount is zero/);
});

test('stake pulls the tokens through the allowance and fails without one', async () => {
  const s = await staker('50');
  await assert.rejects(s.staking.stake(kvl('10'), 30), /insufficient allowance/);
  await stakeApproved(s, kvl('10'), 30);
  assert.equal(await s.token.balanceOf(s.wallet.address), kvl('40'));
  assert.equal(await s.token.allowance(s.wallet.address, devnet.address('KVL_STAKING')), 0n);
});

test('rewards accrue with time, claims pay them and restart the count', async () => {
  const s = await staker('1000');
  const receipt = await stakeApproved(s, kvl('1000'), 30);
  const [position] = await s.staking.getStakes(s.wallet.address);

  // 73 days at 8 % on 1000 KVL is 16 KVL; the block may land a second or two later.
  await devnet.timeTravel(73 * DAY);
  const block = await provider.getBlock('latest');
  const elapsed = BigInt(block.timestamp) - position.lastClaim;
  const expected = (kvl('1000') * 800n * elapsed) / (10000n * 365n * BigInt(DAY));
  assert.equal(await s.staking.pendingReward(s.wallet.address, 0, { blockTag: block.number }), expected);
  assert.ok(expected >= kvl('16') && expected < kvl('16.001'));
  assert.ok(receipt.blockNumber < block.number);

  const before = await s.token.balanceOf(s.wallet.address);
  const claim = await devnet.confirm(s.staking.claimReward(0));
  const paid = (await s.token.balanceOf(s.wallet.address)) - before;
  assert.ok(paid >= expected);
  const [after] = await s.staking.getStakes(s.wallet.address);
  assert.equal(after.lastClaim, BigInt((await provider.getBlock(claim.blockNumber)).timestamp));
  assert.equal(await s.staking.pendingReward(s.wallet.address, 0, { blockTag: claim.blockNumber }), 0n);
  await assert.rejects(s.staking.claimReward(1), /no such stake/);
});

test('unstake is refused before the lock ends and then pays principal and reward, keeping later positions in order', async () => {
  const s = await staker('300');
  await stakeApproved(s, kvl('100'), 30);
  await stakeApproved(s, kvl('200'), 90);

  await devnet.timeTravel(29 * DAY);
  await assert.rejects(s.staking.unstake(0), /stake is still locked/);
  await devnet.timeTravel(1 * DAY + 5);
  await assert.rejects(s.staking.unstake(1), /stake is still locked/);

  const reward = await s.staking.pendingReward(s.wallet.address, 0);
  await devnet.confirm(s.staking.unstake(0));
  const balance = await s.token.balanceOf(s.wallet.address);
  assert.ok(balance >= kvl('100') + reward && balance < kvl('100') + reward + kvl('0.001'));
  const left = await s.staking.getStakes(s.wallet.address);
  assert.deepEqual(left.map((p) => [p.amount, Number(p.lockDays)]), [[kvl('200'), 90]]);
});

test('the seeded user can unstake its first position, whose lock ended in the past', async () => {
  const user = devnet.roleAccount('user', provider);
  const staking = devnet.catalogueContract('KVL_STAKING', STAKING_ABI, user);
  const before = await staking.getStakes(user.address);
  await devnet.confirm(staking.unstake(0));
  await assert.rejects(staking.unstake(0), /stake is still locked/); // the 90-day one moved to index 0
  assert.equal((await staking.getStakes(user.address)).length, before.length - 1);
});
