// The contracts the page talks to, keyed by role. Addresses are deployment
// values from the build profile; the page neither derives nor checks them.

export type ContractKey =
  | 'KVL_TOKEN'
  | 'MUSIC_RIGHTS_NFT'
  | 'BEAT_MARKETPLACE'
  | 'KVL_STAKING'
  | 'KVL_GOVERNANCE'
  | 'BSC_BRIDGE'
  | 'BSC_MIRROR_BRIDGE'
  | 'KVL_MIRROR_TOKEN';

export const CONTRACT_KEYS: readonly ContractKey[] = [
  'KVL_TOKEN',
  'MUSIC_RIGHTS_NFT',
  'BEAT_MARKETPLACE',
  'KVL_STAKING',
  'KVL_GOVERNANCE',
  'BSC_BRIDGE',
  'BSC_MIRROR_BRIDGE',
  'KVL_MIRROR_TOKEN',
];

// BSC_BRIDGE sits on the main chain despite its name (it locks KVL there);
// BSC_MIRROR_BRIDGE and KVL_MIRROR_TOKEN sit on BNB Smart Chain.
export const CONTRACTS: Readonly<Record<ContractKey, string>> = Object.freeze(
  Object.fromEntries(CONTRACT_KEYS.map((key) => [key, __KORVEL_PROFILE__.contracts[key]])) as Record<ContractKey, string>,
);

// Human-readable fragments; the texts are part of the contracts' interface
// (selectors and struct member names come from them), so keep them verbatim.

// Used with KVL_TOKEN (allowance, approval) and KVL_MIRROR_TOKEN.
export const TOKEN_ABI = [
  'function balanceOf(address account) public view returns (uint256)',
  'function allowance(address owner, address spender) public view returns (uint256)',
  'function approve(address spender, uint256 amount) public returns (bool)',
  'function transfer(address to, uint256 amount) public returns (bool)',
] as const;

// Balance and transfer of KVL_TOKEN.
export const TOKEN_TRANSFER_ABI = [TOKEN_ABI[0], TOKEN_ABI[3]] as const;

export const STAKING_ABI = [
  'function getStakes(address user) external view returns (tuple(uint256 amount, uint256 startTime, uint256 lockDays, uint256 apr, uint256 lastClaim)[])',
  'function pendingReward(address user, uint256 stakeIndex) external view returns (uint256)',
  'function stake(uint256 amount, uint256 lockDays) external',
  'function unstake(uint256 stakeIndex) external',
  'function claimReward(uint256 stakeIndex) external',
  'function upgradeTier(uint256 stakeIndex, uint256 newLockDays) external',
] as const;

export const GOVERNANCE_ABI = [
  'function proposalCount() external view returns (uint256)',
  'function proposals(uint256 id) external view returns (tuple(uint256 id, address proposer, string title, string description, uint256 startTime, uint256 endTime, uint256 startBlock, uint256 forVotes, uint256 againstVotes, bool executed, bool canceled, uint8 status, bool quadraticVoting))',
  'function vote(uint256 proposalId, bool support) external',
  'function propose(string title, string description, bool quadraticVoting) external returns (uint256)',
] as const;

export const MUSIC_RIGHTS_ABI = [
  'function totalMinted() external view returns (uint256)',
  'function ownerOf(uint256 tokenId) external view returns (address)',
  'function getRight(uint256 tokenId) external view returns (tuple(string beatTitle, string style, uint256 priceKVL, address originalCreator, uint256 mintedAt, bool isExclusive))',
] as const;

export const BRIDGE_ABI = ['function lockAndBridge(uint256 amount) external'] as const;

export const MIRROR_BRIDGE_ABI = ['function burnAndBridge(uint256 amount) external'] as const;
