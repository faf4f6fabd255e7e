// The two bridge directions. Each sends only its own chain's side (approval
// when short, then the lock or the burn); a relay outside the page acts on the
// other chain.
import { Contract } from 'ethers';
import type { Signer, TransactionReceipt } from 'ethers';
import { approveThenAct } from '../../catalogue/allowance';
import { BRIDGE_ABI, CONTRACTS, MIRROR_BRIDGE_ABI } from '../../catalogue/contracts';
import { bscProvider, defaultProvider, type ChainClient } from '../../chain/clients';

export type BridgeDirection = 'l1-to-bsc' | 'bsc-to-l1';

export const DEFAULT_DIRECTION: BridgeDirection = 'l1-to-bsc';

// The labels are the same in both languages.
export const DIRECTION_LABELS: Readonly<Record<BridgeDirection, string>> = {
  'l1-to-bsc': 'KORVEL L1 -> BSC (Lock & Mint)',
  'bsc-to-l1': 'BSC -> KORVEL L1 (Burn & Release)',
};

export function isBridgeDirection(value: string): value is BridgeDirection {
  return value === 'l1-to-bsc' || value === 'bsc-to-l1';
}

// Locks KVL in the main-chain bridge; the relay mints the mirror token.
export function lockToMirror(signer: Signer, amountText: string): Promise<TransactionReceipt> {
  return approveThenAct(signer, 'KVL_TOKEN', 'BSC_BRIDGE', amountText, (amount) =>
    new Contract(CONTRACTS.BSC_BRIDGE, BRIDGE_ABI, signer).lockAndBridge(amount),
  );
}

// Burns mirror tokens on BNB Smart Chain; the relay releases KVL.
export function burnFromMirror(signer: Signer, amountText: string): Promise<TransactionReceipt> {
  return approveThenAct(signer, 'KVL_MIRROR_TOKEN', 'BSC_MIRROR_BRIDGE', amountText, (amount) =>
    new Contract(CONTRACTS.BSC_MIRROR_BRIDGE, MIRROR_BRIDGE_ABI, signer).burnAndBridge(amount),
  );
}

export interface BridgePlan {
  // A fresh client on the chain whose side this direction sends.
  connect: () => ChainClient;
  send: (signer: Signer, amountText: string) => Promise<TransactionReceipt>;
  success: [zh: string, en: string];
}

export function bridgePlan(direction: BridgeDirection): BridgePlan {
  if (direction === 'bsc-to-l1') {
    return {
      connect: bscProvider,
      send: burnFromMirror,
      success: ['BSC 销毁交易成功！等待中继器在 L1 释放代币...', 'BSC burn transaction confirmed! Relay bridge is releasing tokens on L1...'],
    };
  }
  return {
    connect: defaultProvider,
    send: lockToMirror,
    success: ['L1 锁定交易成功！等待中继器在 BSC 铸造代币...', 'L1 lock transaction confirmed! Relay bridge is minting tokens on BSC...'],
  };
}
