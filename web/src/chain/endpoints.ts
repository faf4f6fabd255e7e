// Endpoints of the product's own chain, in the order the balance sync tries
// them. Both must serve the same chain: the page fixes no chain id.
const profile = __KORVEL_PROFILE__;

export const RPC_ENDPOINTS: readonly string[] = Object.freeze([profile.rpcPrimary, profile.apiHost + '/rpc']);

// The public BNB Smart Chain endpoint (mirror token and the burn direction).
export const BSC_RPC_ENDPOINT: string = profile.bscRpc;
