// Both bridge directions end to end through the running relay: a lock on the
// main chain becomes mirror tokens on the second chain, a burn there becomes
// KVL released on the main chain.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { Contract } from 'ethers';
import * as devnet from '../lib/testing.mjs';

const { TOKEN_ABI, BRIDGE_ABI, MIRROR_BRIDGE_ABI } = devnet.fragments;
const kvl = devnet.parseKvl;
const SUPPLY = ['function totalSupply() view returns (uint256)'];

let main;
let bsc;
let snap;
before(async () => {
  main = devnet.chainProvider('main');
  bsc = devnet.chainProvider('bsc');
  snap = await devnet.snapshot();
});
after(async () => {
  await devnet.restore(snap);
  main.destroy();
  bsc.destroy();
});

async function traveller(amount) {
  const wallet = await devnet.freshAccount({ kvl: amount });
  const onMain = wallet.connect(main);
  const onBsc = wallet.connect(bsc);
  return {
    address: wallet.address,
    kvl: devnet.catalogueContract('KVL_TOKEN', TOKEN_ABI, onMain),
    mirror: devnet.catalogueContract('KVL_MIRROR_TOKEN', TOKEN_ABI, onBsc),
    lock: devnet.catalogueContract('BSC_BRIDGE', BRIDGE_ABI, onMain),
    burn: devnet.catalogueContract('BSC_MIRROR_BRIDGE', MIRROR_BRIDGE_ABI, onBsc),
  };
}

test('lock pulls approved KVL into the bridge and the relay mints as much on the second chain', async () => {
  const t = await traveller('100');
  await assert.rejects(t.lock.lockAndBridge(kvl('10')), /insufficient allowance/);
  await assert.rejects(t.lock.lockAndBridge(0n), /amount is zero/);

  const held = await t.kvl.balanceOf(devnet.address('BSC_BRIDGE'));
  await devnet.confirm(t.kvl.approve(devnet.address('BSC_BRIDGE'), kvl('60')));
  await devnet.confirm(t.lock.lockAndBridge(kvl('60')));
  assert.equal(await t.kvl.balanceOf(t.address), kvl('40'));
  assert.equal(await t.kvl.balanceOf(devnet.address('BSC_BRIDGE')), held + kvl('60'));

  await devnet.waitFor('the relay to mint', async () => (await t.mirror.balanceOf(t.address)) === kvl('60'));
});

test('burn destroys approved mirror tokens and the relay releases as much KVL on the main chain', async () => {
  const t = await traveller('50');
  await devnet.confirm(t.kvl.approve(devnet.address('BSC_BRIDGE'), kvl('50')));
  await devnet.confirm(t.lock.lockAndBridge(kvl('50')));
  await devnet.waitFor('the relay to mint', async () => (await t.mirror.balanceOf(t.address)) === kvl('50'));

  await assert.rejects(t.burn.burnAndBridge(kvl('20')), /insufficient allowance/);
  const supply = new Contract(devnet.address('KVL_MIRROR_TOKEN'), SUPPLY, bsc);
  const supplyBefore = await supply.totalSupply();
  await devnet.confirm(t.mirror.approve(devnet.address('BSC_MIRROR_BRIDGE'), kvl('20')));
  await devnet.confirm(t.burn.burnAndBridge(kvl('20')));
  assert.equal(await t.mirror.balanceOf(t.address), kvl('30'));
  assert.equal(await supply.totalSupply(), supplyBefore - kvl('20'));

  await devnet.waitFor('the relay to release', async () => (await t.kvl.balanceOf(t.address)) === kvl('20'));
  // More than the holder has is refused even with the allowance.
  await devnet.confirm(t.mirror.approve(devnet.address('BSC_MIRROR_BRIDGE'), kvl('31')));
  await assert.rejects(t.burn.burnAndBridge(kvl('31')), /exceeds balance/);
});

test('only the relay account can mint or release', async () => {
  const outsider = (await devnet.freshAccount()).address;
  const relayOnly = [
    ['BSC_BRIDGE', main, 'function release(uint256 burnId, address account, uint256 amount)', 'release'],
    ['BSC_MIRROR_BRIDGE', bsc, 'function mintFromLock(uint256 lockId, address account, uint256 amount)', 'mintFromLock'],
  ];
  for (const [key, provider, fragment, name] of relayOnly) {
    const asUser = new Contract(devnet.address(key), [fragment], devnet.roleAccount('user', provider));
    await assert.rejects(asUser[name](999, outsider, kvl('1')), /only the relayer/, key);
  }
});

test('after a revert of both chains the relay still completes new locks', async () => {
  const inner = await devnet.snapshot();
  const first = await traveller('10');
  await devnet.confirm(first.kvl.approve(devnet.address('BSC_BRIDGE'), kvl('10')));
  await devnet.confirm(first.lock.lockAndBridge(kvl('10')));
  await devnet.waitFor('the first mint', async () => (await first.mirror.balanceOf(first.address)) === kvl('10'));
  await devnet.restore(inner);

  // The same lock number is used again, by someone else.
  const second = await traveller('7');
  await devnet.confirm(second.kvl.approve(devnet.address('BSC_BRIDGE'), kvl('7')));
  await devnet.confirm(second.lock.lockAndBridge(kvl('7')));
  await devnet.waitFor('the second mint', async () => (await second.mirror.balanceOf(second.address)) === kvl('7'));
});

test('both chains keep making blocks while nobody sends anything', async () => {
  for (const provider of [main, bsc]) {
    const start = await provider.getBlockNumber();
    await devnet.waitFor('an empty block', async () => (await provider.getBlockNumber()) > start, 8000);
  }
});
