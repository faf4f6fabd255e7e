// The user's staking positions and the three staking actions. A position has
// no id of its own: it is named by its place in getStakes' list.
import { Contract } from 'ethers';
import type { ContractRunner, Signer, TransactionReceipt } from 'ethers';
import { approveThenAct } from '../../catalogue/allowance';
import { formatAmount } from '../../catalogue/amounts';
import { CONTRACTS, STAKING_ABI } from '../../catalogue/contracts';
import { waitForReceipt } from '../../chain/receipts';
import { localDateTime } from '../localTime';

export interface StakePosition {
  index: number;
  amount: string;
  startTime: string;
  lockDays: number;
  apr: number;
  lastClaim: string;
  pendingReward: string;
}

export interface RawStake {
  amount: bigint;
  startTime: bigint;
  lockDays: bigint;
  apr: bigint;
  lastClaim: bigint;
}

// The two reads a load needs; the staking contract in production, a small
// stand-in in tests.
export interface StakingReads {
  getStakes(user: string): Promise<readonly RawStake[]>;
  pendingReward(user: string, stakeIndex: number): Promise<bigint>;
}

export const LOCK_PERIODS = [
  { days: 30, zh: 'Bronze (30天/8% APR)', en: 'Bronze (30 Days / 8% APR)' },
  { days: 90, zh: 'Silver (90天/15% APR)', en: 'Silver (90 Days / 15% APR)' },
  { days: 180, zh: 'Gold (180天/25% APR)', en: 'Gold (180 Days / 25% APR)' },
  { days: 365, zh: 'Platinum (365天/40% APR)', en: 'Platinum (365 Days / 40% APR)' },
] as const;

// The contract reports the rate in hundredths of a percent.
export function aprPercent(apr: bigint): number {
  return Number(apr) / 100;
}

// Rewards are shown with exactly four fraction digits and no grouping.
export function showReward(rewardText: string): string {
  return Number(rewardText).toFixed(4);
}

export async function readStakes(reads: StakingReads, user: string): Promise<StakePosition[]> {
  try {
    const stakes = await reads.getStakes(user);
    // One failed reward read costs only that row its figure.
    const rewards = await Promise.all(
      stakes.map((_, index) =>
        reads.pendingReward(user, index).then(formatAmount, (error: unknown) => {
          console.warn('Pending reward query failed:', error);
          return '0.0';
        }),
      ),
    );
    return stakes.map((stake, index) => ({
      index,
      amount: formatAmount(stake.amount),
      startTime: localDateTime(stake.startTime),
      lockDays: Number(stake.lockDays),
      apr: aprPercent(stake.apr),
      lastClaim: localDateTime(stake.lastClaim),
      pendingReward: rewards[index],
    }));
  } catch (error) {
    console.error('Staking fetch failed:', error);
    return [];
  }
}

function stakingContract(runner: ContractRunner): Contract {
  return new Contract(CONTRACTS.KVL_STAKING, STAKING_ABI, runner);
}

// Never fails: any failure of the whole load gives an empty list.
export function loadStakes(client: ContractRunner, user: string): Promise<StakePosition[]> {
  const staking = stakingContract(client);
  return readStakes(
    {
      getStakes: (address) => staking.getStakes(address),
      pendingReward: (address, index) => staking.pendingReward(address, index),
    },
    user,
  );
}

export function stakeTokens(signer: Signer, amountText: string, lockDays: number): Promise<TransactionReceipt> {
  return approveThenAct(signer, 'KVL_TOKEN', 'KVL_STAKING', amountText, (amount) =>
    stakingContract(signer).stake(amount, lockDays),
  );
}

export async function unstakePosition(signer: Signer, index: number): Promise<TransactionReceipt> {
  return waitForReceipt(await stakingContract(signer).unstake(index));
}

export async function claimStakeReward(signer: Signer, index: number): Promise<TransactionReceipt> {
  return waitForReceipt(await stakingContract(signer).claimReward(index));
}
