// The chain that stands in for a network without EIP-1559: no base fee in its
// blocks, so the wallet must fall back to legacy transactions there.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import * as devnet from '../lib/testing.mjs';

const kvl = devnet.parseKvl;
let provider;

before(async () => {
  await devnet.ensureLegacyChain();
  provider = devnet.chainProvider('legacy');
});
after(() => provider?.destroy());

test('blocks carry no base fee and only legacy transactions are accepted', async () => {
  assert.equal(Number((await provider.getNetwork()).chainId), devnet.CHAINS.legacy.chainId);
  const block = await provider.getBlock('latest');
  assert.equal(block.baseFeePerGas, null);

  const sender = devnet.roleAccount('holderC', provider);
  const to = devnet.roleAccount('holderB').address;
  const gasPrice = BigInt(await provider.send('eth_gasPrice', []));
  const receipt = await devnet.confirm(sender.sendTransaction({ type: 0, to, value: 1n, gasPrice, gasLimit: 21000 }));
  assert.equal((await provider.getTransaction(receipt.hash)).type, 0);
  await assert.rejects(sender.sendTransaction({ type: 2, to, value: 1n, maxFeePerGas: gasPrice * 2n, maxPriorityFeePerGas: 1n, gasLimit: 21000 }));
});

test('the main-chain contracts sit at the profile addresses with the seeded KVL balances', async () => {
  const token = devnet.catalogueContract('KVL_TOKEN', devnet.fragments.TOKEN_ABI, provider);
  const user = devnet.roleAccount('user').address;
  assert.equal(await token.balanceOf(user), kvl(devnet.seedData.KVL_DISTRIBUTION.user));
  const staking = devnet.catalogueContract('KVL_STAKING', devnet.fragments.STAKING_ABI, provider);
  assert.equal((await staking.getStakes(user)).length, 0);
});
