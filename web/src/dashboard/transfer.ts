// Signs and sends a transfer of the KVL token or the native coin from the open
// account, follows it to its receipt and hands confirmed ones to the host's
// cache.
import { Contract } from 'ethers';
import type { TransactionRequest, TransactionResponse, Wallet } from 'ethers';
import { CONTRACTS, TOKEN_TRANSFER_ABI } from '../catalogue/contracts';
import { parseAmount } from '../catalogue/amounts';
import { defaultProvider, signerFor, type ChainClient } from '../chain/clients';
import { errorMessage } from '../chain/errors';
import { waitForReceipt } from '../chain/receipts';
import { invokeHost } from '../invokeHost';
import type { ActiveWallet, CachedTx, PostStatus } from '../pageTypes';
import { cachedAmount } from './format';
import type { TransferAsset } from './format';

// A native transfer carries no data, so the plain transfer's gas suffices.
export const NATIVE_TRANSFER_GAS = 21000n;

export interface TransferForm {
  recipient: string;
  amount: string;
  asset: TransferAsset;
}

export interface TransferEffects {
  postStatus: PostStatus;
  setBusy: (busy: boolean) => void;
  setLastTxHash: (hash: string) => void;
  // Empties recipient and amount; the asset choice stays.
  clearForm: () => void;
  syncBalances: () => void;
  cacheTransaction?: (tx: CachedTx) => Promise<unknown>;
  connect?: () => ChainClient;
  nowSeconds?: () => number;
}

// The unsigned request a transfer sends. The fee estimate completes this very
// request, so the fee shown is the one the signer then pays.
export async function transferRequest(form: TransferForm, value: bigint, signer: Wallet): Promise<TransactionRequest> {
  if (form.asset === 'native') return { to: form.recipient, value, gasLimit: NATIVE_TRANSFER_GAS };
  const token = new Contract(CONTRACTS.KVL_TOKEN, TOKEN_TRANSFER_ABI, signer);
  return token.transfer.populateTransaction(form.recipient, value);
}

async function send(form: TransferForm, value: bigint, wallet: ActiveWallet, provider: ChainClient, post: PostStatus): Promise<TransactionResponse> {
  const signer = signerFor(wallet, provider);
  if (form.asset === 'native') {
    post('info', '正在构造主网 Gas 币 (KVL Native) 转账交易...', 'Constructing native Gas (KVL Native) transfer transaction...');
  } else {
    post('info', '正在构造 ERC-20 KVL 代币转账交易...', 'Constructing ERC-20 KVL transfer transaction...');
  }
  return signer.sendTransaction(await transferRequest(form, value, signer));
}

// The send button. Does nothing without a recipient, an amount or a key.
// The form's values are taken as they are when the button is pressed.
export async function sendTransfer(
  form: TransferForm,
  wallet: ActiveWallet | null,
  fromAddress: string,
  effects: TransferEffects,
): Promise<void> {
  if (form.recipient === '' || form.amount === '' || wallet === null) return;
  const { postStatus, setBusy, setLastTxHash } = effects;
  const cacheTransaction = effects.cacheTransaction ?? ((tx: CachedTx) => invokeHost('cache_transaction', { tx }));
  const nowSeconds = effects.nowSeconds ?? (() => Math.floor(Date.now() / 1000));
  setBusy(true);
  setLastTxHash('');
  const provider = (effects.connect ?? defaultProvider)();
  try {
    const value = parseAmount(form.amount);
    const tx = await send(form, value, wallet, provider, postStatus);
    postStatus(
      'info',
      '交易已广播，等待链上打包... Hash: ' + tx.hash.slice(0, 15) + '...',
      'Transaction broadcasted, waiting for confirmation... Hash: ' + tx.hash.slice(0, 15) + '...',
    );
    const receipt = await waitForReceipt(tx);
    if (receipt.status !== 1) {
      postStatus('error', '交易执行失败，请检查 Gas 余额。', 'Transaction execution failed. Please check your Gas balance.');
      return;
    }
    const timestamp = nowSeconds();
    setLastTxHash(tx.hash);
    postStatus('success', '转账发送成功，区块确认完成！', 'Transfer sent successfully and block confirmed!');
    try {
      await cacheTransaction({
        tx_hash: tx.hash,
        from_address: fromAddress,
        to_address: form.recipient,
        amount: cachedAmount(form.amount, form.asset),
        timestamp,
        status: 'Success',
      });
    } catch (error) {
      console.error('[DB] Cache failed:', error);
    }
    effects.clearForm();
    effects.syncBalances();
  } catch (error) {
    postStatus('error', '交易失败: ' + errorMessage(error), 'Transaction failed: ' + errorMessage(error));
  } finally {
    provider.destroy();
    setBusy(false);
  }
}
