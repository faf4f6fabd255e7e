// The call interfaces through which the wallet reaches each contract, written
// exactly as the wallet declares them. The devnet contracts must answer every
// one of these with the same selector, argument types and result shape.
export const TOKEN_ABI = [
  'function balanceOf(address account) public view returns (uint256)',
  'function allowance(address owner, address spender) public view returns (uint256)',
  'function approve(address spender, uint256 amount) public returns (bool)',
  'function transfer(address to, uint256 amount) public returns (bool)',
];

export const TOKEN_TRANSFER_ABI = [TOKEN_ABI[0], TOKEN_ABI[3]];

export const STAKING_ABI = [
  'function getStakes(address user) external view returns (tuple(uint256 amount, uint256 startTime, uint256 lockDays, uint256 apr, uint256 lastClaim)[])',
  'function pendingReward(address user, uint256 stakeIndex) external view returns (uint256)',
  'function stake(uint256 amount, uint256 lockDays) external',
  'function unstake(uint256 stakeIndex) external',
  'function claimReward(uint256 stakeIndex) external',
  'function upgradeTier(uint256 stakeIndex, uint256 newLockDays) external',
];

export const GOVERNANCE_ABI = [
  'function proposalCount() external view returns (uint256)',
  'function proposals(uint256 id) external view returns (tuple(uint256 id, address proposer, string title, string description, uint256 startTime, uint256 endTime, uint256 startBlock, uint256 forVotes, uint256 againstVotes, bool executed, bool canceled, uint8 status, bool quadraticVoting))',
  'function vote(uint256 proposalId, bool support) external',
  'function propose(string title, string description, bool quadraticVoting) external returns (uint256)',
];

export const MUSIC_RIGHTS_ABI = [
  'function totalMinted() external view returns (uint256)',
  'function ownerOf(uint256 tokenId) external view returns (address)',
  'function getRight(uint256 tokenId) external view returns (tuple(string beatTitle, string style, uint256 priceKVL, address originalCreator, uint256 mintedAt, bool isExclusive))',
];

export const BRIDGE_ABI = ['function lockAndBridge(uint256 amount) external'];

export const MIRROR_BRIDGE_ABI = ['function burnAndBridge(uint256 amount) external'];

/** Catalogue key -> [deployed contract name, chain, fragment sets it must answer]. */
export const CATALOGUE = Object.freeze({
  KVL_TOKEN: { contract: 'KvlToken', chain: 'main', fragments: [TOKEN_ABI, TOKEN_TRANSFER_ABI] },
  MUSIC_RIGHTS_NFT: { contract: 'MusicRightsNft', chain: 'main', fragments: [MUSIC_RIGHTS_ABI] },
  BEAT_MARKETPLACE: { contract: 'BeatMarketplace', chain: 'main', fragments: [] },
  KVL_STAKING: { contract: 'KvlStaking', chain: 'main', fragments: [STAKING_ABI] },
  KVL_GOVERNANCE: { contract: 'KvlGovernance', chain: 'main', fragments: [GOVERNANCE_ABI] },
  BSC_BRIDGE: { contract: 'BscBridge', chain: 'main', fragments: [BRIDGE_ABI] },
  BSC_MIRROR_BRIDGE: { contract: 'MirrorBridge', chain: 'bsc', fragments: [MIRROR_BRIDGE_ABI] },
  KVL_MIRROR_TOKEN: { contract: 'KvlMirrorToken', chain: 'bsc', fragments: [TOKEN_ABI] },
});
