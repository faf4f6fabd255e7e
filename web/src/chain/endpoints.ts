// Endpoints of the product's own chain, in the order the balance sync tries
// them. Both must serve the same chain.
const profile = __KORVEL_PROFILE__;

export const RPC_ENDPOINTS: readonly string[] = Object.freeze([profile.rpcPrimary, profile.apiHost + '/rpc']);

// The public BNB Smart Chain endpoint (mirror token and the burn direction).
export const BSC_RPC_ENDPOINT: string = profile.bscRpc;

// The chains a signature may be made for. An endpoint names its own chain
// (eth_chainId), but a wrong or hijacked endpoint must not get a transaction
// signed for a chain the user never meant, so its answer is held against
// these before signing.
export const MAIN_CHAIN_ID: bigint = BigInt(profile.mainChainId);
export const BSC_CHAIN_ID: bigint = BigInt(profile.bscChainId);
