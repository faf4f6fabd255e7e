// Turns the wallet's secret text (a 12-word recovery phrase or a private key)
// into the account's signing key.
import { HDNodeWallet, Mnemonic, Wallet, getBytes } from 'ethers';
import type { ActiveWallet } from '../pageTypes';

export const ACCOUNT_PATH = "m/44'/60'/0'/0/0";

const PRIVATE_KEY_PATTERN = /^0x[0-9a-fA-F]{64}$/;

// The BIP-39 seed (PBKDF2-HMAC-SHA512, 2048 rounds, salt "mnemonic" and an
// empty passphrase). The web view's native implementation is far faster than
// the script one, which stays as the fallback where it is missing.
async function phraseSeed(mnemonic: Mnemonic): Promise<Uint8Array> {
  const subtle = globalThis.crypto?.subtle;
  if (subtle) {
    try {
      const utf8 = new TextEncoder();
      const password = utf8.encode(mnemonic.phrase.normalize('NFKD'));
      const key = await subtle.importKey('raw', password, 'PBKDF2', false, ['deriveBits']);
      const bits = await subtle.deriveBits(
        { name: 'PBKDF2', hash: 'SHA-512', salt: utf8.encode('mnemonic'), iterations: 2048 },
        key,
        512,
      );
      return new Uint8Array(bits);
    } catch {
      // fall through to the script implementation
    }
  }
  return getBytes(mnemonic.computeSeed());
}

async function fromPhrase(words: string[]): Promise<ActiveWallet> {
  // Words are matched without regard to case and rebuilt from the list's
  // lowercase spelling; ethers checks membership and the checksum. Its errors
  // redact the phrase.
  const mnemonic = Mnemonic.fromPhrase(words.map((word) => word.toLowerCase()).join(' '));
  const seed = await phraseSeed(mnemonic);
  return HDNodeWallet.fromSeed(seed).derivePath(ACCOUNT_PATH);
}

function fromPrivateKey(text: string): ActiveWallet {
  const key = text.startsWith('0x') ? text : '0x' + text;
  // Checked here so that a mistyped key (or a phrase of the wrong length,
  // which lands here too) never reaches an error message verbatim: the
  // library's own errors quote the rejected value, and the message is shown
  // on the status line.
  if (!PRIVATE_KEY_PATTERN.test(key)) throw new Error('invalid private key: expected 64 hexadecimal digits');
  try {
    return new Wallet(key);
  } catch {
    throw new Error('invalid private key: outside the secp256k1 key range');
  }
}

// Derives the account of `secret`; throws an Error whose message names the
// reason (never the secret) when the text is neither a valid 12-word phrase
// nor a valid private key.
export async function deriveAccount(secret: string): Promise<ActiveWallet> {
  const text = secret.trim();
  // Only exactly twelve words take the phrase path; any other text (18 or 24
  // words included) is read as a private key.
  const words = text.split(/\s+/);
  return words.length === 12 ? fromPhrase(words) : fromPrivateKey(text);
}

// The key as the host expects it: "0x" and 64 lower-case hexadecimal digits.
export function hostKey(wallet: ActiveWallet): string {
  return wallet.privateKey.toLowerCase();
}
