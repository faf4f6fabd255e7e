/// <reference types="vite/client" />

declare const __KORVEL_PROFILE__: {
  profile: string;
  rpcPrimary: string;
  apiHost: string;
  mainWebHost: string;
  faucetHost: string;
  bscRpc: string;
  // First main-chain block the received-transfers list reads.
  historyFromBlock: number;
  // The chain ids the endpoints must report before anything is signed.
  mainChainId: number;
  bscChainId: number;
  contracts: Record<import('./catalogue/contracts').ContractKey, string>;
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
