// Voting rules the wallet leaves to the contract: weight from the voter's
// KVL (square root when quadratic), one vote per account, only while the
// proposal is active, and the status codes the wallet names.
import { after, afterEach, before, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import * as devnet from '../lib/testing.mjs';

const { GOVERNANCE_ABI } = devnet.fragments;
const kvl = devnet.parseKvl;
const DAY = 24 * 3600;

let provider;
let snap;
before(() => (provider = devnet.chainProvider('main')));
after(() => provider.destroy());
beforeEach(async () => (snap = await devnet.snapshot()));
afterEach(() => devnet.restore(snap));

const governanceAs = (wallet) => devnet.catalogueContract('KVL_GOVERNANCE', GOVERNANCE_ABI, wallet);

async function voter(amount) {
  return (await devnet.freshAccount({ kvl: amount, chains: ['main'] })).connect(provider);
}

async function newProposal(quadratic) {
  const proposer = await voter('1');
  const governance = governanceAs(proposer);
  const id = await governance.propose.staticCall('Test proposal', 'Body', quadratic);
  await devnet.confirm(governance.propose('Test proposal', 'Body', quadratic));
  return id;
}

test('a vote weighs the voter\'s KVL, or its square root in whole KVL when quadratic', async () => {
  const cases = [
    { quadratic: false, holds: '100', weight: kvl('100') },
    { quadratic: true, holds: '100', weight: kvl('10') },
    { quadratic: true, holds: '2', weight: 1414213562373095048n }, // floor(sqrt(2) * 1e18)
    { quadratic: true, holds: '0.000000000000000001', weight: 1000000000n }, // one base unit
  ];
  for (const { quadratic, holds, weight } of cases) {
    const id = await newProposal(quadratic);
    const forVoter = governanceAs(await voter(holds));
    const againstVoter = governanceAs(await voter(holds));
    await devnet.confirm(forVoter.vote(id, true));
    await devnet.confirm(againstVoter.vote(id, false));
    const p = await forVoter.proposals(id);
    assert.equal(p.forVotes, weight, `for, ${holds} KVL quadratic=${quadratic}`);
    assert.equal(p.againstVotes, weight, `against, ${holds} KVL quadratic=${quadratic}`);
  }
});

test('one vote per account, and none without KVL', async () => {
  const id = await newProposal(false);
  const governance = governanceAs(await voter('5'));
  await devnet.confirm(governance.vote(id, true));
  await assert.rejects(governance.vote(id, true), /already voted/);
  await assert.rejects(governance.vote(id, false), /already voted/);
  await assert.rejects(governanceAs(await voter('0')).vote(id, true), /no voting weight/);
});

test('closed proposals refuse votes whatever their status; unknown ids are refused', async () => {
  const governance = governanceAs(await voter('5'));
  for (const { id, status } of devnet.seedData.PROPOSALS.filter((p) => p.status !== 0)) {
    await assert.rejects(governance.vote(id, true), /voting is closed/, `#${id} status ${status}`);
  }
  const count = await governance.proposalCount();
  for (const id of [0n, count + 1n]) await assert.rejects(governance.vote(id, true), /no such proposal/);
  await assert.rejects(governance.proposals(0), /no such proposal/);
});

test('when the window ends the status becomes passed or rejected and votes are refused', async () => {
  const passed = await newProposal(false);
  const rejected = await newProposal(true);
  const tie = await newProposal(false);
  const big = governanceAs(await voter('9'));
  const small = governanceAs(await voter('4'));
  await devnet.confirm(big.vote(passed, true));
  await devnet.confirm(small.vote(passed, false));
  await devnet.confirm(big.vote(rejected, false)); // 3 against 2
  await devnet.confirm(small.vote(rejected, true));
  await devnet.confirm(small.vote(tie, true));
  const late = governanceAs(await voter('4'));
  await devnet.confirm(late.vote(tie, false));

  await devnet.timeTravel(7 * DAY - 60);
  assert.equal((await big.proposals(passed)).status, 0n);
  await devnet.timeTravel(120);
  const statuses = await Promise.all([passed, rejected, tie].map(async (id) => Number((await big.proposals(id)).status)));
  assert.deepEqual(statuses, [1, 2, 2]); // a tie does not pass
  await assert.rejects(governanceAs(await voter('1')).vote(passed, true), /voting is closed/);
});

test('the seeded active proposals take the test account\'s vote', async () => {
  const user = devnet.roleAccount('user', provider);
  const governance = governanceAs(user);
  const balance = await devnet.catalogueContract('KVL_TOKEN', devnet.fragments.TOKEN_ABI, provider).balanceOf(user.address);
  for (const { id, quadraticVoting } of devnet.seedData.PROPOSALS.filter((p) => p.status === 0)) {
    const before = await governance.proposals(id);
    await devnet.confirm(governance.vote(id, !quadraticVoting));
    const after = await governance.proposals(id);
    const moved = quadraticVoting ? after.againstVotes - before.againstVotes : after.forVotes - before.forVotes;
    assert.ok(moved > 0n && moved <= balance, `#${id}`);
  }
});
