// Every call the wallet declares must reach the deployed contracts and decode
// as declared, at the addresses of the committed devnet profile.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Interface } from 'ethers';
import { compileContracts } from '../lib/compile.mjs';
import { expectedAddresses } from '../lib/deploy.mjs';
import * as devnet from '../lib/testing.mjs';

const { CATALOGUE, TOKEN_ABI, STAKING_ABI, GOVERNANCE_ABI, MUSIC_RIGHTS_ABI } = devnet.fragments;

test('the committed profile holds the deterministic addresses and each has code on its own chain only', async () => {
  const profile = devnet.profile();
  assert.deepEqual(profile.contracts, expectedAddresses());
  const providers = { main: devnet.chainProvider('main'), bsc: devnet.chainProvider('bsc') };
  for (const [key, entry] of Object.entries(CATALOGUE)) {
    const other = entry.chain === 'main' ? 'bsc' : 'main';
    assert.notEqual(await providers[entry.chain].getCode(profile.contracts[key]), '0x', `${key} on ${entry.chain}`);
    assert.equal(await providers[other].getCode(profile.contracts[key]), '0x', `${key} must not exist on ${other}`);
  }
  Object.values(providers).forEach((p) => p.destroy());
});

test('each fragment matches the compiled contract: selector, argument names, result shape and mutability', async () => {
  const artifacts = await compileContracts();
  for (const [key, entry] of Object.entries(CATALOGUE)) {
    const compiled = new Interface(artifacts[entry.contract].abi);
    for (const set of entry.fragments) {
      for (const declared of new Interface(set).fragments) {
        const found = compiled.getFunction(declared.selector);
        assert.ok(found, `${key} lacks ${declared.format()}`);
        assert.equal(found.format('full'), declared.format('full'), `${key}.${declared.name}`);
      }
    }
  }
});

test('read calls decode through the declared fragments with their component names', async () => {
  const main = devnet.chainProvider('main');
  const user = devnet.roleAccount('user').address;
  const { USER_STAKES, PROPOSALS, MUSIC_RIGHTS } = devnet.seedData;

  const token = devnet.catalogueContract('KVL_TOKEN', TOKEN_ABI, main);
  assert.equal(typeof (await token.balanceOf(user)), 'bigint');
  assert.equal(await token.allowance(user, devnet.address('KVL_STAKING')), 0n);

  const staking = devnet.catalogueContract('KVL_STAKING', STAKING_ABI, main);
  const stakes = await staking.getStakes(user);
  assert.deepEqual(
    stakes.map((s) => ({ amount: s.amount, lockDays: Number(s.lockDays), apr: Number(s.apr) })),
    USER_STAKES.map((s) => ({ amount: devnet.parseKvl(s.amount), lockDays: s.lockDays, apr: s.apr })),
  );
  assert.ok(stakes.every((s) => s.lastClaim >= s.startTime && s.startTime > 0n));
  assert.ok((await staking.pendingReward(user, 0)) > 0n);

  const governance = devnet.catalogueContract('KVL_GOVERNANCE', GOVERNANCE_ABI, main);
  assert.equal(await governance.proposalCount(), BigInt(PROPOSALS.length));
  for (const expected of PROPOSALS) {
    const p = await governance.proposals(expected.id);
    assert.equal(p.id, BigInt(expected.id));
    assert.equal(p.title, expected.title);
    assert.equal(Number(p.status), expected.status, `status of #${expected.id}`);
    assert.equal(p.quadraticVoting, expected.quadraticVoting);
    assert.equal(p.canceled, expected.status === 4);
    assert.equal(p.executed, expected.status === 3);
    assert.ok(p.endTime > p.startTime && p.startBlock > 0n && p.description.length > 0);
  }

  const rights = devnet.catalogueContract('MUSIC_RIGHTS_NFT', MUSIC_RIGHTS_ABI, main);
  assert.equal(await rights.totalMinted(), BigInt(MUSIC_RIGHTS.length));
  const right = await rights.getRight(0);
  assert.equal(right.beatTitle, MUSIC_RIGHTS[0].beatTitle);
  assert.equal(right.style, MUSIC_RIGHTS[0].style);
  assert.equal(right.priceKVL, devnet.parseKvl(MUSIC_RIGHTS[0].price));
  assert.equal(right.originalCreator, devnet.roleAccount(MUSIC_RIGHTS[0].creator).address);
  assert.equal(right.isExclusive, MUSIC_RIGHTS[0].isExclusive);
  assert.ok(right.mintedAt > 0n);
  main.destroy();

  const bsc = devnet.chainProvider('bsc');
  const mirror = devnet.catalogueContract('KVL_MIRROR_TOKEN', TOKEN_ABI, bsc);
  const { locked, burned } = devnet.seedData.USER_BRIDGE;
  assert.equal(await mirror.balanceOf(user), devnet.parseKvl(locked) - devnet.parseKvl(burned));
  bsc.destroy();
});
