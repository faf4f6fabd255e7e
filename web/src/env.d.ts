/// <reference types="vite/client" />

declare const __KORVEL_PROFILE__: {
  profile: string;
  rpcPrimary: string;
  apiHost: string;
  mainWebHost: string;
  faucetHost: string;
  bscRpc: string;
  contracts: Record<
    | 'KVL_TOKEN'
    | 'MUSIC_RIGHTS_NFT'
    | 'BEAT_MARKETPLACE'
    | 'KVL_STAKING'
    | 'KVL_GOVERNANCE'
    | 'BSC_BRIDGE'
    | 'BSC_MIRROR_BRIDGE'
    | 'KVL_MIRROR_TOKEN',
    string
  >;
  branding: {
    updateHostNames: [string, string];
    brandOwner: string;
    developer: string;
    aboutZh: string;
    aboutEn: string;
  };
};

interface Window {
  korvelHost?: {
    invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  };
}
