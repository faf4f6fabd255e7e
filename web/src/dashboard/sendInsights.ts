// What the send form tells the user before a transfer is signed: recipient
// warnings, amount hints and the fee figures. Pure rules over the form's text
// and the page's state; the chain reads that feed them live in sendChecks.ts.
// None of this ever stops the send button: it only informs.
import { getAddress, getBigInt } from 'ethers';
import type { BigNumberish } from 'ethers';
import { formatAmount, parseAmount, showNumber } from '../catalogue/amounts';
import type { CachedTx } from '../pageTypes';
import { shortAddress } from './format';
import type { TransferAsset } from './format';

export interface Bilingual {
  zh: string;
  en: string;
}

const HEX_ADDRESS = /^0x[0-9a-fA-F]{40}$/;

// Text that looks like an address: "0x" and 40 hexadecimal digits, any case.
export function looksLikeAddress(text: string): boolean {
  return HEX_ADDRESS.test(text);
}

// Mixed case claims an EIP-55 checksum; single case (all lower or all upper)
// carries none and is accepted as it is.
function isMixedCase(address: string): boolean {
  const digits = address.slice(2);
  return /[a-f]/.test(digits) && /[A-F]/.test(digits);
}

// A mixed-case address whose checksum does not match: almost always a typo.
// The signer refuses it before signing, so the send would fail too.
export function checksumMismatch(text: string): boolean {
  if (!looksLikeAddress(text) || !isMixedCase(text)) return false;
  try {
    return getAddress(text) !== text;
  } catch {
    return true;
  }
}

// An address the signer takes as it is typed (no name lookup, no checksum
// failure): the point from which a fee can be estimated for it.
export function isSendableAddress(text: string): boolean {
  return looksLikeAddress(text) && !checksumMismatch(text);
}

const sameAddress = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

// Address poisoning: an attacker makes an address that shares the first and
// last four digits of one the user knows, so that a glance at a shortened
// form cannot tell them apart. Returns the known address `recipient` imitates
// (the first in `known` order), or null.
export function lookalikeOf(recipient: string, known: readonly string[]): string | null {
  if (!looksLikeAddress(recipient)) return null;
  const typed = recipient.toLowerCase();
  const ends = (address: string) => address.slice(2, 6) + address.slice(-4);
  for (const address of known) {
    if (!looksLikeAddress(address)) continue;
    const candidate = address.toLowerCase();
    if (candidate !== typed && ends(candidate) === ends(typed)) return address;
  }
  return null;
}

// The addresses a lookalike is measured against, most trusted first: the
// recipients the user sent to, the senders of cached transfers (this
// installation's own accounts), the open account, then whoever sent the open
// account tokens. A received transfer can itself be the poison, which is why
// it comes last: the warning then names the address the user chose before.
export function knownAddresses(history: readonly CachedTx[], ownAddress: string, receivedFrom: readonly string[]): string[] {
  const seen = new Set<string>();
  const out: string[] = [];
  const add = (address: string) => {
    const key = address.toLowerCase();
    if (!looksLikeAddress(address) || seen.has(key)) return;
    seen.add(key);
    out.push(address);
  };
  history.forEach((tx) => add(tx.to_address));
  history.forEach((tx) => add(tx.from_address));
  add(ownAddress);
  receivedFrom.forEach(add);
  return out;
}

// No cached transfer went to `recipient` (in any case).
export function isFirstTransfer(recipient: string, history: readonly CachedTx[]): boolean {
  return !history.some((tx) => sameAddress(tx.to_address, recipient));
}

export type RecipientWarningKind = 'token-contract' | 'checksum' | 'lookalike' | 'contract' | 'own' | 'first';

export interface RecipientWarning extends Bilingual {
  kind: RecipientWarningKind;
}

export interface RecipientFacts {
  recipient: string;
  asset: TransferAsset;
  activeAddress: string;
  history: readonly CachedTx[];
  receivedFrom: readonly string[];
  tokenContract: string;
  // eth_getCode found code at the recipient; undefined while unknown.
  isContract?: boolean;
}

// The warnings under the recipient field, strongest first. Empty for text
// that is not an address yet, so nothing flickers while it is typed.
export function recipientWarnings(facts: RecipientFacts): RecipientWarning[] {
  const { recipient } = facts;
  if (!looksLikeAddress(recipient)) return [];
  const warnings: RecipientWarning[] = [];
  const warn = (kind: RecipientWarningKind, zh: string, en: string) => warnings.push({ kind, zh, en });

  const isToken = sameAddress(recipient, facts.tokenContract);
  if (isToken && facts.asset === 'token') {
    warn(
      'token-contract',
      '接收地址是 KVL 代币合约本身：发送到这里的代币将永久丢失，无法取回！',
      'The recipient is the KVL token contract itself: tokens sent there are lost for good!',
    );
  }
  if (checksumMismatch(recipient)) {
    warn(
      'checksum',
      '地址大小写校验 (EIP-55) 不符，很可能输错了，请核对地址。',
      'The mixed-case checksum (EIP-55) of this address does not match: it was probably mistyped. Check the address.',
    );
  }
  const own = sameAddress(recipient, facts.activeAddress);
  const imitated = lookalikeOf(recipient, knownAddresses(facts.history, facts.activeAddress, facts.receivedFrom));
  if (imitated !== null) {
    const shown = shortAddress(imitated);
    warn(
      'lookalike',
      `该地址与记录中的 ${shown} 首尾相同、中间不同：可能是地址投毒，请逐位核对。`,
      `This address looks like ${shown} from your records (same start and end, different middle): possible address poisoning. Compare every character.`,
    );
  }
  if (facts.isContract === true && !(isToken && facts.asset === 'token')) {
    warn('contract', '接收地址是一个合约：请确认它能接收这笔转账。', 'The recipient is a contract: make sure it can receive this transfer.');
  }
  if (own) {
    warn('own', '接收地址是您自己的钱包地址。', 'The recipient is your own wallet address.');
  } else if (isFirstTransfer(recipient, facts.history)) {
    warn('first', '首次向该地址转账：请确认地址无误。', 'First transfer to this address: make sure it is right.');
  }
  return warnings;
}

// Decimal text the amount rules accept: optional "-", digits, optional ".",
// digits, at least one digit.
const PLAIN_DECIMAL = /^-?(\d+\.?\d*|\.\d+)$/;

export interface AmountFacts {
  amount: string;
  // The number field holds text it cannot read as a number (it then reports
  // an empty value, so the send button silently does nothing).
  unreadable: boolean;
  asset: TransferAsset;
  tokenBalance: string;
  nativeBalance: string;
}

// Why the send would refuse the amount, or that it is above the balance
// shown; null when there is nothing to say.
export function amountHint(facts: AmountFacts): Bilingual | null {
  const { amount } = facts;
  if (facts.unreadable) {
    return {
      zh: '无法识别该数量（例如 1,5）：请只用数字和小数点，如 1.5。',
      en: 'The amount cannot be read (for example 1,5): use digits and a decimal point, such as 1.5.',
    };
  }
  if (amount === '') return null;
  let units: bigint;
  try {
    units = parseAmount(amount);
  } catch {
    return PLAIN_DECIMAL.test(amount)
      ? { zh: '数量最多只能有 18 位小数。', en: 'The amount has more than 18 decimal places.' }
      : { zh: '数量格式无效：请写成普通小数，例如 1.5。', en: 'The amount is not a plain decimal number: write it like 1.5.' };
  }
  if (units < 0n) return { zh: '数量不能为负数。', en: 'The amount cannot be negative.' };
  const balance = facts.asset === 'native' ? facts.nativeBalance : facts.tokenBalance;
  if (units > parseAmount(balance)) {
    const shown = showNumber(balance);
    return { zh: `数量超过当前余额 (${shown} KVL)。`, en: `The amount is above the balance (${shown} KVL).` };
  }
  return null;
}

// The amount in base units when the send would accept it, else null.
export function sendableUnits(amount: string): bigint | null {
  try {
    const units = parseAmount(amount);
    return units < 0n ? null : units;
  } catch {
    return null;
  }
}

// The fee terms of a completed transaction request: an EIP-1559 request pays
// at most maxFeePerGas per gas, a legacy one exactly gasPrice.
export interface FeeTerms {
  maxFeePerGas?: BigNumberish | null;
  gasPrice?: BigNumberish | null;
}

export function feePerGasOf(terms: FeeTerms): bigint {
  const perGas = terms.maxFeePerGas ?? terms.gasPrice;
  if (perGas === null || perGas === undefined) throw new Error('the transaction carries no fee');
  return getBigInt(perGas);
}

// A fee as shown: fees are tiny, so up to eight fraction digits instead of the
// balances' three, in the web view's locale like every number on screen.
export function showFee(units: bigint, locale?: string): string {
  return Number(formatAmount(units)).toLocaleString(locale, { maximumFractionDigits: 8 });
}

export function feeLineText(fee: bigint, nativeTotal: bigint | null, locale?: string): Bilingual {
  const zh = `预计网络手续费 ≈ ${showFee(fee, locale)} KVL`;
  const en = `Estimated network fee ≈ ${showFee(fee, locale)} KVL`;
  if (nativeTotal === null) return { zh, en };
  const total = showFee(nativeTotal, locale);
  return { zh: `${zh}，合计 ≈ ${total} KVL`, en: `${en}, total ≈ ${total} KVL` };
}

// A failure as one short line: ethers' short message when there is one (the
// full one carries the whole request), first line only.
export function oneLineReason(error: unknown): string {
  const short = (error as { shortMessage?: unknown } | null)?.shortMessage;
  const text =
    typeof short === 'string' && short !== ''
      ? short
      : error instanceof Error
        ? error.message
        : String((error as { message?: unknown } | null)?.message ?? error);
  return text.split('\n')[0].trim();
}
