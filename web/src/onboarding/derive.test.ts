import { afterEach, describe, expect, it, vi } from 'vitest';
import { HDNodeWallet, Mnemonic, randomBytes, verifyMessage } from 'ethers';
import { deriveAccount, hostKey } from './derive';

// Well-known public test vectors: the all-"abandon" phrase and the key 1.
const PHRASE = 'abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about';
const PHRASE_ADDRESS = '0x9858EfFD232B4033E47d90003D41EC34EcaEda94';
const KEY_ONE = '0000000000000000000000000000000000000000000000000000000000000001';
const KEY_ONE_ADDRESS = '0x7E5F4552091A69125d5DfCb7b8C2659029395Bdf';
const AB_ADDRESS = '0xe239cdc5fbe977a8a141B72194D3CF8c41bC5BC6'; // key 0xabab...ab
const CURVE_ORDER = 'FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEBAAEDCE6AF48A03BBFD25E8CD0364141';

describe('deriveAccount', () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    ['phrase as generated', PHRASE, PHRASE_ADDRESS],
    ['phrase in capitals, extra spaces and line breaks', '  ' + PHRASE.toUpperCase().replaceAll(' ', '   \n') + '\n', PHRASE_ADDRESS],
    ['key with 0x', '0x' + KEY_ONE, KEY_ONE_ADDRESS],
    ['key without 0x', KEY_ONE, KEY_ONE_ADDRESS],
    ['key in upper case, padded', ' 0x' + 'AB'.repeat(32) + ' ', AB_ADDRESS],
  ])('%s', async (_name, secret, address) => {
    const wallet = await deriveAccount(secret);
    expect(wallet.address).toBe(address);
  });

  it('gives the host the key in lower case with 0x', async () => {
    const key = 'AB'.repeat(32);
    expect(hostKey(await deriveAccount(key))).toBe('0x' + 'ab'.repeat(32));
  });

  it('derives the same account without the native seed function', async () => {
    vi.stubGlobal('crypto', undefined);
    expect((await deriveAccount(PHRASE)).address).toBe(PHRASE_ADDRESS);
  });

  it.each([
    ['eleven words', PHRASE.split(' ').slice(1).join(' ')],
    ['a word outside the list', PHRASE.replace('about', 'abouts')],
    ['a bad checksum', 'abandon '.repeat(12).trim()],
    ['a valid 24-word phrase', PHRASE + ' ' + PHRASE],
    ['63 digits', '0x' + KEY_ONE.slice(1)],
    ['0X prefix', '0X' + KEY_ONE],
    ['the zero key', '0x' + '0'.repeat(64)],
    ['the curve order', '0x' + CURVE_ORDER],
    ['empty text', '   '],
  ])('rejects %s without quoting the secret', async (_name, secret) => {
    const failure = await deriveAccount(secret).then(
      () => null,
      (error: Error) => error,
    );
    expect(failure).toBeInstanceOf(Error);
    const message = (failure as Error).message;
    expect(message.length).toBeGreaterThan(0);
    for (const part of secret.trim().split(/\s+/).filter((word) => word.length > 8)) {
      expect(message).not.toContain(part);
    }
    expect(message).not.toContain('abandon abandon');
  });
});

describe('phrase derivation agrees with the library', () => {
  it('gives the key and address of HDNodeWallet for random phrases', async () => {
    for (let i = 0; i < 12; i += 1) {
      const phrase = Mnemonic.entropyToPhrase(randomBytes(16));
      const reference = HDNodeWallet.fromPhrase(phrase, '', "m/44'/60'/0'/0/0");
      const wallet = await deriveAccount(phrase);
      expect([wallet.privateKey, wallet.address]).toEqual([reference.privateKey, reference.address]);
    }
  });

  it('signs as the derived address', async () => {
    const wallet = await deriveAccount(PHRASE);
    const signature = await wallet.signMessage('korvel');
    expect(verifyMessage('korvel', signature)).toBe(PHRASE_ADDRESS);
  });
});
