// Turns the wallet's secret text (a 12-word recovery phrase or a private key)
// into the account's signing key.
import { LangEn, Mnemonic, SigningKey, Wallet, computeHmac, concat, getBytes, toBeHex, toBigInt, toUtf8Bytes } from 'ethers';
import type { ActiveWallet } from '../pageTypes';

// The only account ever derived: BIP-44 purpose 44, coin 60, account 0,
// external chain, index 0 (m/44'/60'/0'/0/0).
const HARDENED = 0x80000000;
export const ACCOUNT_PATH: readonly number[] = [44 + HARDENED, 60 + HARDENED, 0 + HARDENED, 0, 0];

const CURVE_ORDER = 0xfffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141n;
const PRIVATE_KEY_PATTERN = /^0x[0-9a-fA-F]{64}$/;

// A signing key whose public key is already known, so that building the
// wallet object does not multiply the curve point once more.
class DerivedKey extends SigningKey {
  readonly #publicKey: string;
  constructor(privateKey: string, publicKey: string) {
    super(privateKey);
    this.#publicKey = publicKey;
  }
  override get publicKey(): string {
    return this.#publicKey;
  }
}

// The first curve multiplication builds the curve library's table for the
// base point, and the first phrase check decodes the word list; both take a
// second or more in the web view. Doing them while the user types keeps them
// off the unlock path. Safe to call any number of times.
export function warmUpDerivation(): void {
  SigningKey.computePublicKey(toBeHex(1n, 32), true);
  LangEn.wordlist().getWord(0);
}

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

function validScalar(value: bigint): bigint {
  // Probability about 2^-127; BIP-32 would skip to the next index, which the
  // page never does, so refuse rather than derive a different account.
  if (value === 0n || value >= CURVE_ORDER) throw new Error('invalid key derived from the phrase');
  return value;
}

// BIP-32 private derivation along ACCOUNT_PATH. Hardened steps need no public
// key, so only the two normal steps and the address multiply the curve point
// (three multiplications instead of two per level).
function accountKey(seed: Uint8Array): { privateKey: string; publicKey: string } {
  const master = getBytes(computeHmac('sha512', toUtf8Bytes('Bitcoin seed'), seed));
  let key = validScalar(toBigInt(master.slice(0, 32)));
  let chainCode = master.slice(32);
  for (const index of ACCOUNT_PATH) {
    const keyHex = toBeHex(key, 32);
    const parent = index >= HARDENED ? concat(['0x00', keyHex]) : SigningKey.computePublicKey(keyHex, true);
    const mac = getBytes(computeHmac('sha512', chainCode, concat([parent, toBeHex(index, 4)])));
    key = validScalar((validScalar(toBigInt(mac.slice(0, 32))) + key) % CURVE_ORDER);
    chainCode = mac.slice(32);
  }
  const privateKey = toBeHex(key, 32);
  return { privateKey, publicKey: SigningKey.computePublicKey(privateKey, false) };
}

async function fromPhrase(words: string[]): Promise<ActiveWallet> {
  // Words are matched without regard to case and rebuilt from the list's
  // lowercase spelling; ethers checks membership and the checksum. Its errors
  // redact the phrase.
  const mnemonic = Mnemonic.fromPhrase(words.map((word) => word.toLowerCase()).join(' '));
  const { privateKey, publicKey } = accountKey(await phraseSeed(mnemonic));
  return new Wallet(new DerivedKey(privateKey, publicKey));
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

