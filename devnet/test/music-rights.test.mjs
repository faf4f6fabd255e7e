// The ownership scan the wallet runs: token ids from 0 to totalMinted - 1,
// ownerOf for each, getRight for the owned ones; a burned id reverts and is
// skipped.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { Contract } from 'ethers';
import * as devnet from '../lib/testing.mjs';

const { MUSIC_RIGHTS_ABI } = devnet.fragments;
const { MUSIC_RIGHTS } = devnet.seedData;

let provider;
let snap;
before(async () => {
  provider = devnet.chainProvider('main');
  snap = await devnet.snapshot();
});
after(async () => {
  await devnet.restore(snap);
  provider.destroy();
});

async function scan(rights, owner) {
  const owned = [];
  const unreadable = [];
  const total = await rights.totalMinted();
  for (let id = 0n; id < total; id++) {
    try {
      if ((await rights.ownerOf(id)).toLowerCase() === owner.toLowerCase()) owned.push({ id: Number(id), right: await rights.getRight(id) });
    } catch {
      unreadable.push(Number(id));
    }
  }
  return { owned, unreadable };
}

test('the scan finds exactly the seeded owners, in id order, and skips the burned id', async () => {
  const rights = devnet.catalogueContract('MUSIC_RIGHTS_NFT', MUSIC_RIGHTS_ABI, provider);
  for (const role of ['user', 'holderA', 'holderB', 'holderC', 'deployer']) {
    const address = devnet.roleAccount(role).address;
    // Lower case on one side: the scan must not depend on checksum case.
    const { owned, unreadable } = await scan(rights, address.toLowerCase());
    const expected = MUSIC_RIGHTS.map((r, id) => ({ ...r, id })).filter((r) => r.owner === role && !r.burned);
    assert.deepEqual(owned.map((o) => o.id), expected.map((r) => r.id), role);
    assert.deepEqual(owned.map((o) => o.right.beatTitle), expected.map((r) => r.beatTitle), role);
    assert.deepEqual(unreadable, MUSIC_RIGHTS.flatMap((r, id) => (r.burned ? [id] : [])));
  }
  await assert.rejects(rights.ownerOf(MUSIC_RIGHTS.length), /no such token/);
});

test('a transferred token shows up in the new owner\'s scan', async () => {
  const user = devnet.roleAccount('user', provider);
  const other = await devnet.freshAccount({ chains: ['main'] });
  const transfer = new Contract(devnet.address('MUSIC_RIGHTS_NFT'), ['function transferFrom(address from, address to, uint256 tokenId)'], user);
  await devnet.confirm(transfer.transferFrom(user.address, other.address, 0));
  const rights = devnet.catalogueContract('MUSIC_RIGHTS_NFT', MUSIC_RIGHTS_ABI, provider);
  assert.deepEqual((await scan(rights, other.address)).owned.map((o) => o.id), [0]);
  assert.ok(!(await scan(rights, user.address)).owned.some((o) => o.id === 0));
});
