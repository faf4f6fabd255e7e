// Allowance and approve as the wallet's approve-then-act step relies on them,
// on both the KVL token and the mirror token.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { Contract } from 'ethers';
import * as devnet from '../lib/testing.mjs';

const { TOKEN_ABI } = devnet.fragments;
const TRANSFER_FROM = ['function transferFrom(address from, address to, uint256 amount) returns (bool)'];
const kvl = devnet.parseKvl;

let snap;
before(async () => (snap = await devnet.snapshot()));
after(() => devnet.restore(snap));

for (const [tokenKey, chain] of [['KVL_TOKEN', 'main'], ['KVL_MIRROR_TOKEN', 'bsc']]) {
  test(`${tokenKey}: approve sets the allowance exactly and transferFrom spends it`, async () => {
    const provider = devnet.chainProvider(chain);
    const owner = devnet.roleAccount('user', provider);
    const spender = (await devnet.freshAccount({ chains: [chain] })).connect(provider);
    const token = devnet.catalogueContract(tokenKey, TOKEN_ABI, owner);
    const pull = new Contract(devnet.address(tokenKey), TRANSFER_FROM, spender);

    // A second approve replaces the first; it does not add to it.
    await devnet.confirm(token.approve(spender.address, kvl('5')));
    await devnet.confirm(token.approve(spender.address, kvl('3')));
    assert.equal(await token.allowance(owner.address, spender.address), kvl('3'));

    const cases = [
      { take: kvl('2'), ok: true, left: kvl('1') },
      { take: kvl('1.000000000000000001'), ok: false, left: kvl('1') }, // one base unit over
      { take: kvl('1'), ok: true, left: 0n }, // exactly what is left
      { take: 1n, ok: false, left: 0n },
    ];
    for (const { take, ok, left } of cases) {
      const before = await token.balanceOf(spender.address);
      if (ok) await devnet.confirm(pull.transferFrom(owner.address, spender.address, take));
      else await assert.rejects(pull.transferFrom(owner.address, spender.address, take), /insufficient allowance/);
      assert.equal(await token.allowance(owner.address, spender.address), left);
      assert.equal(await token.balanceOf(spender.address), before + (ok ? take : 0n));
    }
    provider.destroy();
  });
}

test('KVL_TOKEN: transfer moves balances and refuses more than the balance', async () => {
  const provider = devnet.chainProvider('main');
  const sender = (await devnet.freshAccount({ kvl: '10', chains: ['main'] })).connect(provider);
  const token = devnet.catalogueContract('KVL_TOKEN', devnet.fragments.TOKEN_TRANSFER_ABI, sender);
  const to = devnet.roleAccount('holderC').address;
  const before = await token.balanceOf(to);
  await devnet.confirm(token.transfer(to, kvl('10')));
  assert.equal(await token.balanceOf(sender.address), 0n);
  assert.equal(await token.balanceOf(to), before + kvl('10'));
  await assert.rejects(token.transfer(to, 1n), /exceeds balance/);
  provider.destroy();
});
