// The staking tab's three actions. Each follows the page's action pattern
// and, once it has succeeded, reads the positions list again: the contract
// renumbers the positions after the one that is unstaked, so a row kept from
// before would send the next claim or unstake to another position than the
// one it shows. The reload posts nothing, so the success message stays.
import type { Wallet } from 'ethers';
import { defaultProvider, signerFor, withClient, type ChainClient } from '../../chain/clients';
import type { ActiveWallet } from '../../pageTypes';
import { runChainAction, type ActionContext, type ActionTexts } from '../tabActions';
import { claimStakeReward, loadStakes, stakeTokens, unstakePosition, type StakePosition } from './stakes';

export interface StakingScene {
  context: ActionContext;
  wallet: ActiveWallet;
  address: string;
  setPositions: (positions: StakePosition[]) => void;
  // A fresh client on the main chain; the primary endpoint unless a test says otherwise.
  connect?: () => ChainClient;
}

const STAKE_TEXTS: ActionTexts = {
  start: ['正在发送质押交易...', 'Dispatching stake locking transaction...'],
  success: ['成功新增质押仓位！', 'New staking position created successfully!'],
  failurePrefix: ['质押失败: ', 'Staking failed: '],
};
const CLAIM_TEXTS: ActionTexts = {
  start: ['正在提取利息...', 'Harvesting pending interest...'],
  success: ['利息提取成功！', 'Interest harvested successfully!'],
  failurePrefix: ['提取失败: ', 'Harvest failed: '],
};
const UNSTAKE_TEXTS: ActionTexts = {
  start: ['正在提取本金与收益...', 'Unstaking principal and accrued earnings...'],
  success: ['取回质押成功！', 'Unstaked and exited successfully!'],
  failurePrefix: ['取回质押失败: ', 'Unstaking exit failed: '],
};

export async function reloadPositions(scene: StakingScene): Promise<void> {
  const connect = scene.connect ?? defaultProvider;
  scene.setPositions(await withClient(connect(), (client) => loadStakes(client, scene.address)));
}

async function act(scene: StakingScene, texts: ActionTexts, work: (signer: Wallet) => Promise<unknown>, afterSuccess?: () => void) {
  const connect = scene.connect ?? defaultProvider;
  const succeeded = await runChainAction(
    scene.context,
    texts,
    () => withClient(connect(), (client) => work(signerFor(scene.wallet, client))),
    afterSuccess,
  );
  if (succeeded) await reloadPositions(scene);
}

// `onStaked` runs right after the success message (the tab clears its amount field).
export function stakeAction(scene: StakingScene, amountText: string, lockDays: number, onStaked?: () => void): Promise<void> {
  return act(scene, STAKE_TEXTS, (signer) => stakeTokens(signer, amountText, lockDays), onStaked);
}

export function claimAction(scene: StakingScene, index: number): Promise<void> {
  return act(scene, CLAIM_TEXTS, (signer) => claimStakeReward(signer, index));
}

export function unstakeAction(scene: StakingScene, index: number): Promise<void> {
  return act(scene, UNSTAKE_TEXTS, (signer) => unstakePosition(signer, index));
}
