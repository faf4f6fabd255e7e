// Every amount on either chain (native coin, KVL, mirror token, stakes,
// rewards, votes, prices) is an integer count of base units with 18 decimals;
// the page never asks a token for its decimals.
import { formatUnits, parseUnits } from 'ethers';

export const AMOUNT_DECIMALS = 18;

// Typed text to base units. Accepts an optional "-", digits, an optional "."
// and digits (at least one digit). Fraction digits past the 18th must be
// zeros; anything else throws. A negative result is allowed here and is
// refused later when it is encoded as a uint256 or a transaction value.
export function parseAmount(text: string): bigint {
  return parseUnits(text, AMOUNT_DECIMALS);
}

// Base units to decimal text: trailing fraction zeros dropped but one digit
// kept, so zero is "0.0" and 2 x 10^18 is "2.0".
export function formatAmount(units: bigint): string {
  return formatUnits(units, AMOUNT_DECIMALS);
}

// A formatted amount as shown on screen: the web view's default locale (the
// system's, not the page's language), grouping, at most three fraction digits.
export function showNumber(amountText: string, locale?: string): string {
  return Number(amountText).toLocaleString(locale, { maximumFractionDigits: 3 });
}
