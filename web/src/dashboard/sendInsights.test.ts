import { describe, expect, it } from 'vitest';
import type { CachedTx } from '../pageTypes';
import {
  amountHint,
  checksumMismatch,
  feeLineText,
  isFirstTransfer,
  knownAddresses,
  lookalikeOf,
  oneLineReason,
  recipientWarnings,
} from './sendInsights';
import type { RecipientFacts } from './sendInsights';

// A checksummed address and variants of it.
const PAST = '0x9858EfFD232B4033E47d90003D41EC34EcaEda94';
const PAST_LOWER = PAST.toLowerCase();
// Same first four and last four digits as PAST, different in between.
const POISON = '0x9858' + '0'.repeat(32) + 'da94';
const OWN = '0xf39Fd6e51aad88F6F4ce6aB8827279cffFb92266';
const TOKEN = '0x700b6A60ce7EaaEA56F065753d8dcB9653dbAD35';
const STRANGER = '0x70997970C51812dc3A010C7d01b50e0d17dc79C8';

const sent = (to: string, from = OWN): CachedTx => ({
  tx_hash: '0x' + '1'.repeat(64),
  from_address: from,
  to_address: to,
  amount: '1 KVL(Token)',
  timestamp: 1,
  status: 'Success',
});

describe('EIP-55 checksum warning', () => {
  it.each([
    ['a checksum-valid mixed case', PAST, false],
    ['lowercase, which carries no checksum', PAST_LOWER, false],
    ['uppercase, which carries no checksum', '0x' + PAST.slice(2).toUpperCase(), false],
    ['one letter of a valid address in the wrong case', PAST.replace('EfFD', 'efFD'), true],
    ['mixed case with no valid checksum at all', '0x9858eFfd232b4033e47D90003d41ec34ecaeda94', true],
    ['text that is not an address yet', '0x9858EfFD', false],
    ['40 digits without 0x (a name to the signer, not an address)', PAST.slice(2), false],
  ])('%s -> %s', (_name, text, warns) => {
    expect(checksumMismatch(text)).toBe(warns);
  });
});

describe('lookalike of a known address', () => {
  it.each([
    ['a poisoned address matching 4+4 digits of a past recipient', POISON, [PAST], PAST],
    ['the same match in another case', POISON.toUpperCase().replace('0X', '0x'), [PAST_LOWER], PAST_LOWER],
    ['the past recipient itself, in any case', PAST_LOWER, [PAST], null],
    ['only the first four digits match', '0x9858' + '0'.repeat(32) + 'da95', [PAST], null],
    ['only the last four digits match', '0x9859' + '0'.repeat(32) + 'da94', [PAST], null],
    ['no history', POISON, [], null],
    ['text that is not an address', POISON.slice(0, 20), [PAST], null],
    ['the first imitated address in order of trust', POISON, [STRANGER, PAST, '0x9858' + 'f'.repeat(32) + 'da94'], PAST],
  ])('%s', (_name, recipient, known, imitated) => {
    expect(lookalikeOf(recipient, known)).toBe(imitated);
  });

  it('ranks sent-to addresses before own and received ones, once each', () => {
    const history = [sent(PAST), sent(PAST_LOWER), sent(STRANGER, OWN)];
    expect(knownAddresses(history, OWN, ['0xnot-an-address', TOKEN, STRANGER])).toEqual([PAST, STRANGER, OWN, TOKEN]);
  });
});

describe('first transfer to an address', () => {
  it.each([
    ['nothing was sent yet', PAST, [], true],
    ['a cached transfer went to it, typed in another case', PAST, [sent(PAST_LOWER)], false],
    ['it only ever sent (from_address)', OWN, [sent(PAST)], true],
    ['a lookalike of a past recipient', POISON, [sent(PAST)], true],
  ])('%s -> %s', (_name, recipient, history, first) => {
    expect(isFirstTransfer(recipient, history)).toBe(first);
  });
});

describe('recipient warnings', () => {
  const facts = (overrides: Partial<RecipientFacts>): RecipientFacts => ({
    recipient: '',
    asset: 'token',
    activeAddress: OWN,
    history: [sent(PAST)],
    receivedFrom: [],
    tokenContract: TOKEN,
    ...overrides,
  });
  const kinds = (overrides: Partial<RecipientFacts>) => recipientWarnings(facts(overrides)).map((w) => w.kind);

  it.each([
    ['a past recipient', { recipient: PAST }, []],
    ['a poisoned lookalike of a past recipient', { recipient: POISON }, ['lookalike', 'first']],
    ['a lookalike of a sender of received tokens', { recipient: '0x7099' + '1'.repeat(32) + '79c8', receivedFrom: [STRANGER] }, ['lookalike', 'first']],
    ['the token contract for a token transfer', { recipient: TOKEN, isContract: true }, ['token-contract', 'first']],
    ['the token contract for a native transfer', { recipient: TOKEN, asset: 'native' as const, isContract: true }, ['contract', 'first']],
    ['the token contract before the code check answered', { recipient: TOKEN.toLowerCase() }, ['token-contract', 'first']],
    ['another contract', { recipient: STRANGER, isContract: true }, ['contract', 'first']],
    ['the own address', { recipient: OWN.toLowerCase() }, ['own']],
    ['a mistyped checksum', { recipient: PAST.replace('EfFD', 'efFD') }, ['checksum']],
    ['text still being typed', { recipient: '0x9858' }, []],
  ])('%s: %j', (_name, overrides, expected) => {
    expect(kinds(overrides)).toEqual(expected);
  });

  it('names the imitated address in its short form, in both languages', () => {
    const [warning] = recipientWarnings(facts({ recipient: POISON }));
    expect(warning.en).toContain('0x9858...da94');
    expect(warning.zh).toContain('0x9858...da94');
  });
});

describe('amount hints', () => {
  const hint = (amount: string, extra: { unreadable?: boolean; asset?: 'token' | 'native' } = {}) =>
    amountHint({ amount, unreadable: false, asset: 'token', tokenBalance: '10.0', nativeBalance: '2.5', ...extra })?.en ?? null;

  it.each([
    ['', {}, null],
    ['1.5', {}, null],
    ['10', {}, null],
    ['.5', {}, null],
    ['', { unreadable: true }, 'The amount cannot be read (for example 1,5): use digits and a decimal point, such as 1.5.'],
    ['1e5', {}, 'The amount is not a plain decimal number: write it like 1.5.'],
    ['1.0000000000000000001', {}, 'The amount has more than 18 decimal places.'],
    ['1.0000000000000000000', {}, null],
    ['-1', {}, 'The amount cannot be negative.'],
    ['10.000000000000000001', {}, 'The amount is above the balance (10 KVL).'],
    ['3', { asset: 'native' as const }, 'The amount is above the balance (2.5 KVL).'],
  ])('%j %j -> %s', (amount, extra, expected) => {
    expect(hint(amount, extra)).toBe(expected);
  });
});

describe('fee line', () => {
  it.each([
    [21000n * 2_000_000_007n, null, 'Estimated network fee ≈ 0.000042 KVL'],
    [10n ** 15n, 5n * 10n ** 17n + 10n ** 15n, 'Estimated network fee ≈ 0.001 KVL, total ≈ 0.501 KVL'],
  ])('%s wei, total %s', (fee, total, en) => {
    expect(feeLineText(fee, total, 'en-US').en).toBe(en);
  });

  it('keeps a failure to its first line, preferring the short message', () => {
    const error = Object.assign(new Error('execution reverted (action="estimateGas", data=...)\nmore'), {
      shortMessage: 'execution reverted: "transfer amount exceeds balance"',
    });
    expect(oneLineReason(error)).toBe('execution reverted: "transfer amount exceeds balance"');
    expect(oneLineReason(new Error('first\nsecond'))).toBe('first');
    expect(oneLineReason('plain')).toBe('plain');
  });
});
