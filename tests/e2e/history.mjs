// Homes whose cache holds a history of any length, written through
// korvel-hostctl as the host stores transfers, for the history's real-window
// test and benchmark.
import { cpSync } from 'node:fs';
import { join } from 'node:path';
import { runHost } from '../support/hostctl.mjs';
import { makeHome } from './harness.mjs';

export const TEST_PHRASE = 'test test test test test test test test test test test junk';
export const FIRST_TIMESTAMP = 1_700_000_000;

const hex = (seed, digits) => {
  let text = '';
  for (let round = 0; text.length < digits; round += 1) {
    text += BigInt.asUintN(64, BigInt(seed + 1) * 0x9e3779b97f4a7c15n + BigInt(round) * 0xbf58476d1ce4e5b9n)
      .toString(16)
      .padStart(16, '0');
  }
  return text.slice(0, digits);
};

// The i-th cached transfer: distinct hashes and one second apart, so the
// host's newest-first order is fixed (transfer n - 1 comes first).
export function cachedTransfer(i) {
  return {
    tx_hash: '0x' + hex(i, 64),
    from_address: '0xf39Fd6e51aad88F6F4ce6aB8827279cffFb92266',
    to_address: '0x' + hex(i + 1_000_000, 40),
    amount: `${(i % 997) + 1}.5 KVL(${i % 3 === 0 ? 'Native' : 'Token'})`,
    timestamp: FIRST_TIMESTAMP + i,
    status: 'Success',
  };
}

// A home whose keystore holds `secret` under `password` and whose cache
// holds transfers 0 to rows - 1.
export function homeWithHistory(rows, { secret = TEST_PHRASE, password = 'history-password' } = {}) {
  const home = makeHome();
  const calls = [['create_wallet', { mnemonic: secret, password }]];
  for (let i = 0; i < rows; i += 1) calls.push(['cache_transaction', { tx: cachedTransfer(i) }]);
  const failed = runHost(home, calls).filter((answer) => 'error' in answer);
  if (failed.length > 0) throw new Error(`hostctl: ${failed.slice(0, 3).map((answer) => answer.error).join('\n')}`);
  return { home, password };
}

// A fresh home with the same keystore and cache as `home`, so that every
// start is a first start of the web view.
export function copyHome(home) {
  const copy = makeHome();
  cpSync(join(home, '.korvel'), join(copy, '.korvel'), { recursive: true });
  return copy;
}
