// Types shared by the page's areas: the top-level component owns the state,
// feature tabs receive what they need through TabProps.
import type { HDNodeWallet, Wallet } from 'ethers';

export type Lang = 'zh' | 'en';
export type StatusLevel = 'info' | 'success' | 'warning' | 'error' | 'quantum';
export type TabId = 'dashboard' | 'nfts' | 'staking' | 'governance' | 'bridge' | 'faucet' | 'settings';

export interface StatusMessage {
  level: StatusLevel | string;
  zh: string;
  en: string;
}

export type PostStatus = (level: StatusLevel, zh: string, en: string) => void;

// The open account's signing key.
export type ActiveWallet = Wallet | HDNodeWallet;

export interface CachedTx {
  tx_hash: string;
  from_address: string;
  to_address: string;
  amount: string;
  timestamp: number;
  status: string;
}

// What the top-level component hands every feature tab.
export interface TabProps {
  lang: Lang;
  unlocked: boolean;
  activeAddress: string;
  activeWallet: ActiveWallet | null;
  busy: boolean;
  setBusy: (busy: boolean) => void;
  postStatus: PostStatus;
  // Starts a balance sync of the active address without waiting for it.
  syncBalances: () => void;
  nativeBalance: string;
  tokenBalance: string;
  mirrorBalance: string;
  // The faucet's claimed flag: set at unlock and by the faucet tab's loader.
  claimedGas: boolean;
  setClaimedGas: (claimed: boolean) => void;
  // The secret text the wallet was opened with (phrase or key), for the
  // settings tab's masked backup card.
  backupSecret: string;
}

// Picks the text for the display language.
export function t(lang: Lang, zh: string, en: string): string {
  return lang === 'zh' ? zh : en;
}
