// How the history table writes its cells.
import { dateTimeFormat } from '../tabs/localTime';

// First 10 characters, "...", and everything from index 56 on (the last 10
// of a 66-character hash).
export function shortHash(hash: string): string {
  return hash.slice(0, 10) + '...' + hash.slice(56);
}

// First 6 characters, "...", and everything from index 38 on (the last 4 of
// a 42-character address). Applied to the text as stored, typed case kept.
export function shortAddress(address: string): string {
  return address.slice(0, 6) + '...' + address.slice(38);
}

// A cached timestamp (seconds) in the web view's default locale and time
// zone; the page's language setting does not change it.
export function historyTime(seconds: number, locale?: string, timeZone?: string): string {
  return dateTimeFormat(locale, timeZone).format(seconds * 1000);
}

export type TransferAsset = 'token' | 'native';

// The amount column of a cached transfer: the amount as typed and its unit.
export function cachedAmount(amountText: string, asset: TransferAsset): string {
  return amountText + (asset === 'native' ? ' KVL(Native)' : ' KVL(Token)');
}
