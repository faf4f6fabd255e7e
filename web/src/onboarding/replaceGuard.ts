// create_wallet replaces any keystore without asking. When the start-up
// existence query failed, a wallet may exist unseen, so creating or importing
// asks again first.

export type GuardOutcome =
  // go on and write the keystore
  | 'proceed'
  // a wallet exists: the card switches to the unlock form, and says why
  | 'wallet-found'
  // the user chose not to risk replacing a wallet that may exist
  | 'cancelled';

export interface GuardSteps {
  // The start-up query failed.
  checkFailed: boolean;
  checkWalletExists: () => Promise<boolean>;
  // Told when the query answers, so that later actions need not ask again.
  answered: () => void;
  // Asked when the second query fails too; true means go on.
  confirmReplace: () => boolean;
}

export async function guardReplace({ checkFailed, checkWalletExists, answered, confirmReplace }: GuardSteps): Promise<GuardOutcome> {
  if (!checkFailed) return 'proceed';
  let exists: boolean;
  try {
    exists = (await checkWalletExists()) === true;
  } catch (error) {
    console.error('check_wallet_exists failed:', error);
    return confirmReplace() ? 'proceed' : 'cancelled';
  }
  answered();
  return exists ? 'wallet-found' : 'proceed';
}

export const WALLET_FOUND_TEXTS = ['本机已存在钱包：请解锁', 'a wallet already exists on this computer: unlock it'] as const;
