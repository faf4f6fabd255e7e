import { Award, Layers, Play, RefreshCw, Settings, Vote, Wallet } from 'lucide-react';
import type { LucideIcon } from 'lucide-react';
import type { TabId } from '../pageTypes';

export interface TabEntry {
  id: TabId;
  zh: string;
  en: string;
  icon: LucideIcon;
}

// The navigation, in its order.
export const TABS: readonly TabEntry[] = [
  { id: 'dashboard', zh: '资产看板', en: 'Dashboard', icon: Wallet },
  { id: 'nfts', zh: '音乐 NFT', en: 'Music NFTs', icon: Play },
  { id: 'staking', zh: '质押挖矿', en: 'Staking Yields', icon: Layers },
  { id: 'governance', zh: '社区治理', en: 'Governance', icon: Vote },
  { id: 'bridge', zh: '双链跨链桥', en: 'BSC Bridge', icon: RefreshCw },
  { id: 'faucet', zh: '空投及水龙头', en: 'Faucet & Airdrops', icon: Award },
  { id: 'settings', zh: '系统设置', en: 'Settings', icon: Settings },
];
