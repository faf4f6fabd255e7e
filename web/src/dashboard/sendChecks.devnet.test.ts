// The send form's chain checks against the devnet's real nodes: the fee shown
// before sending against the transaction the signer then sends, and the
// contract check behind the recipient warnings. Runs when the page is built
// with the devnet profile (KORVEL_PROFILE=config/profiles/devnet.json) and the
// devnet is up.
import { Wallet, parseEther } from 'ethers';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CONTRACTS } from '../catalogue/contracts';
import { clientFor, readClientFor, withClient } from '../chain/clients';
import { RPC_ENDPOINTS } from '../chain/endpoints';
import { onDevnet, useSnapshottedDevnet, type Devnet } from '../tabs/devnetTesting';
import { estimateTransferFee, hasCode } from './sendChecks';
import { feePerGasOf, oneLineReason } from './sendInsights';
import { sendTransfer, type TransferForm } from './transfer';

interface DevnetWithChains extends Devnet {
  chainUrl(name: 'main' | 'legacy'): string;
  ensureLegacyChain(): Promise<string>;
  CHAINS: Record<'main' | 'legacy', { chainId: number }>;
}

const live = () => new AbortController().signal;

describe.runIf(onDevnet)('send form checks on the devnet', { timeout: 60_000 }, () => {
  const devnet = useSnapshottedDevnet<DevnetWithChains>();
  beforeEach(() => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });
  afterEach(() => {
    vi.restoreAllMocks();
  });

  const read = <T>(url: string, work: (client: ReturnType<typeof readClientFor>) => Promise<T>) => withClient(readClientFor(url), work);

  // Sends `form` the way the send button does and returns the transaction.
  async function send(form: TransferForm, wallet: Wallet, url: string, chainId: bigint) {
    const hashes: string[] = [];
    await sendTransfer(form, wallet, wallet.address, {
      postStatus: () => undefined,
      setBusy: () => undefined,
      setLastTxHash: (hash) => hashes.push(hash),
      clearForm: () => undefined,
      syncBalances: () => undefined,
      cacheTransaction: async () => undefined,
      connect: () => clientFor(url, chainId),
    });
    const hash = hashes.at(-1);
    expect(hash).toBeTruthy();
    return read(url, async (client) => {
      const tx = (await client.getTransaction(hash!))!;
      const block = (await client.getBlock(tx.blockNumber!))!;
      return { tx, baseFee: block.baseFeePerGas };
    });
  }

  it.each([
    { asset: 'token' as const, chain: 'main' as const },
    { asset: 'native' as const, chain: 'main' as const },
    { asset: 'native' as const, chain: 'legacy' as const },
  ])('the $asset fee on the $chain chain is the gas limit times the fee of the transaction then signed', async ({ asset, chain }) => {
    const url = chain === 'legacy' ? await devnet().ensureLegacyChain() : devnet().chainUrl('main');
    const chainId = BigInt(devnet().CHAINS[chain].chainId);
    const wallet = new Wallet((await devnet().freshAccount({ kvl: '10' })).privateKey);
    if (chain === 'legacy') {
      await read(url, (client) => client.send('anvil_setBalance', [wallet.address, '0x' + parseEther('5').toString(16)]));
    }
    const form: TransferForm = { recipient: Wallet.createRandom().address, amount: '1.5', asset };
    const baseBefore = await read(url, async (client) => (await client.getBlock('latest'))!.baseFeePerGas);
    const estimate = await estimateTransferFee(form, parseEther(form.amount), wallet, live(), () => clientFor(url, chainId));
    const { tx, baseFee } = await send(form, wallet, url, chainId);

    expect(estimate.gasLimit).toBe(tx.gasLimit);
    expect(estimate.fee).toBe(estimate.gasLimit * estimate.feePerGas);
    if (asset === 'native') expect(estimate.gasLimit).toBe(21000n);
    const signed = feePerGasOf(tx);
    if (baseFee === null) {
      expect([tx.type, estimate.feePerGas]).toEqual([0, signed]);
    } else {
      // max fee = 2 x base fee + tip, and a block moves the base fee by at most an eighth.
      const base = baseBefore! > baseFee ? baseBefore! : baseFee;
      const drift = estimate.feePerGas > signed ? estimate.feePerGas - signed : signed - estimate.feePerGas;
      expect(tx.type).toBe(2);
      expect(drift).toBeLessThanOrEqual(base / 4n + 1n);
    }
  });

  it('says why when a token amount is above the balance', async () => {
    const wallet = new Wallet((await devnet().freshAccount({ kvl: '1' })).privateKey);
    const form: TransferForm = { recipient: Wallet.createRandom().address, amount: '5', asset: 'token' };
    const failure = await estimateTransferFee(form, parseEther('5'), wallet, live()).catch((error: unknown) => error);
    expect(oneLineReason(failure)).toMatch(/transfer amount exceeds balance/);
    expect(oneLineReason(failure)).not.toMatch(/\n/);
  });

  it('an aborted estimate sends nothing', async () => {
    const controller = new AbortController();
    controller.abort();
    const wallet = new Wallet((await devnet().freshAccount({})).privateKey);
    const run = estimateTransferFee({ recipient: wallet.address, amount: '1', asset: 'native' }, 1n, wallet, controller.signal);
    await expect(run).rejects.toThrow();
  });

  it.each([
    ['the token contract', () => CONTRACTS.KVL_TOKEN, true],
    ['the token contract in lowercase', () => CONTRACTS.KVL_TOKEN.toLowerCase(), true],
    ['the staking contract', () => CONTRACTS.KVL_STAKING, true],
    ['an account with coins', () => devnet().roleAccount('user').address, false],
    ['an address nobody used', () => Wallet.createRandom().address, false],
  ])('finds code at %s: %s', async (_name, address, isContract) => {
    expect(await hasCode(address(), live(), RPC_ENDPOINTS[0])).toBe(isContract);
  });
});
