// The approve-then-act step shared by staking and both bridge directions:
// the acting contract pulls tokens from the user, so it needs an allowance.
import { Contract } from 'ethers';
import type { Signer, TransactionReceipt, TransactionResponse } from 'ethers';
import { parseAmount } from './amounts';
import { CONTRACTS, TOKEN_ABI } from './contracts';
import type { ContractKey } from './contracts';
import { waitForReceipt } from '../chain/receipts';

// Makes sure `spenderKey` may pull `amount` base units of `tokenKey` from the
// signer's account. A short allowance is raised to exactly `amount` (never an
// unlimited value) and the approval is confirmed before this returns, so the
// following act never competes with it for a nonce.
export async function ensureAllowance(
  signer: Signer,
  tokenKey: ContractKey,
  spenderKey: ContractKey,
  amount: bigint,
): Promise<void> {
  const owner = await signer.getAddress();
  const token = new Contract(CONTRACTS[tokenKey], TOKEN_ABI, signer);
  const spender = CONTRACTS[spenderKey];
  const current: bigint = await token.allowance(owner, spender);
  if (current >= amount) return;
  const approval: TransactionResponse = await token.approve(spender, amount);
  await waitForReceipt(approval);
}

// The whole sequence: parse `amountText`, ensure the allowance, send the act
// built by `act` with the parsed amount and wait for its receipt, which is the
// action's result. Any failure ends the sequence at its step and is rethrown.
export async function approveThenAct(
  signer: Signer,
  tokenKey: ContractKey,
  spenderKey: ContractKey,
  amountText: string,
  act: (amount: bigint) => Promise<TransactionResponse>,
): Promise<TransactionReceipt> {
  const amount = parseAmount(amountText);
  await ensureAllowance(signer, tokenKey, spenderKey, amount);
  return waitForReceipt(await act(amount));
}
