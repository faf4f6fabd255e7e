// Governance proposals as the page lists them, and the vote.
import { Contract } from 'ethers';
import type { ContractRunner, Signer, TransactionReceipt } from 'ethers';
import { formatAmount } from '../../catalogue/amounts';
import { CONTRACTS, GOVERNANCE_ABI } from '../../catalogue/contracts';
import { roundsReadAhead, withBatchReader, type ReadOutcome } from '../../chain/batchReads';
import { RPC_ENDPOINTS } from '../../chain/endpoints';
import { waitForReceipt } from '../../chain/receipts';
import { localDateTime } from '../localTime';

export interface ProposalInfo {
  id: number;
  proposer: string;
  title: string;
  description: string;
  startTime: string;
  endTime: string;
  forVotes: string;
  againstVotes: string;
  executed: boolean;
  canceled: boolean;
  status: number;
  quadraticVoting: boolean;
}

export interface RawProposal {
  id: bigint;
  proposer: string;
  title: string;
  description: string;
  startTime: bigint;
  endTime: bigint;
  forVotes: bigint;
  againstVotes: bigint;
  executed: boolean;
  canceled: boolean;
  status: bigint | number;
  quadraticVoting: boolean;
}

// The contract's reads; the list read answers one outcome per id, in the
// order asked.
export interface GovernanceReads {
  proposalCount(): Promise<bigint>;
  proposalsEach(ids: readonly bigint[]): Promise<ReadOutcome<RawProposal>[]>;
}

export { IDS_PER_ROUND } from '../../chain/batchReads';

export interface StatusLabel {
  zh: string;
  en: string;
  pill: 'online' | 'neon';
}

// The status code alone names the state; the executed and canceled flags do
// not change it.
export function statusLabel(status: number): StatusLabel {
  switch (status) {
    case 0:
      return { zh: '进行中', en: 'Active', pill: 'online' };
    case 1:
      return { zh: '已通过', en: 'Passed', pill: 'neon' };
    case 3:
      return { zh: '已执行', en: 'Executed', pill: 'neon' };
    default:
      return { zh: '已结束', en: 'Ended', pill: 'neon' };
  }
}

export function isOpenForVoting(status: number): boolean {
  return status === 0;
}

function toProposalInfo(raw: RawProposal): ProposalInfo {
  return {
    id: Number(raw.id),
    proposer: raw.proposer,
    title: raw.title,
    description: raw.description,
    startTime: localDateTime(raw.startTime),
    endTime: localDateTime(raw.endTime),
    forVotes: formatAmount(raw.forVotes),
    againstVotes: formatAmount(raw.againstVotes),
    executed: raw.executed,
    canceled: raw.canceled,
    status: Number(raw.status),
    quadraticVoting: raw.quadraticVoting,
  };
}

// Ids run from 1 to the count, read in id order (in JSON-RPC batches); an
// unreadable id is left out.
export async function readProposals(reads: GovernanceReads): Promise<ProposalInfo[]> {
  try {
    const count = await reads.proposalCount();
    const list: ProposalInfo[] = [];
    for await (const { ids, result: proposals } of roundsReadAhead(1n, count + 1n, reads.proposalsEach)) {
      ids.forEach((id, i) => {
        const read = proposals[i];
        if (read.ok) list.push(toProposalInfo(read.value));
        else console.warn('Proposal query failed for ID:', Number(id), read.error);
      });
    }
    return list;
  } catch (error) {
    console.error('Gov proposals fetch failed:', error);
    return [];
  }
}

function governanceContract(runner: ContractRunner): Contract {
  return new Contract(CONTRACTS.KVL_GOVERNANCE, GOVERNANCE_ABI, runner);
}

// Never fails: any failure of the whole load gives an empty list. Reads the
// primary endpoint, without failover.
export function loadProposals(endpoint: string = RPC_ENDPOINTS[0]): Promise<ProposalInfo[]> {
  return withBatchReader(endpoint, (reader) => {
    const governance = reader.contract(CONTRACTS.KVL_GOVERNANCE, GOVERNANCE_ABI);
    return readProposals({
      proposalCount: () => governance.call<bigint>('proposalCount'),
      proposalsEach: (ids) => governance.each<RawProposal>('proposals', ids.map((id) => [id])),
    });
  });
}

export async function castVote(signer: Signer, proposalId: number, support: boolean): Promise<TransactionReceipt> {
  return waitForReceipt(await governanceContract(signer).vote(proposalId, support));
}
