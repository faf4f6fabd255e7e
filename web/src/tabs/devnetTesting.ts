// Tests that run against the devnet (local chains, relay and service stubs)
// reach it through its own test library. They run when the page is built with
// the devnet profile (KORVEL_PROFILE=config/profiles/devnet.json) and the
// devnet is up (`make devnet-up`).
export const onDevnet = __KORVEL_PROFILE__.profile === 'devnet';

// The parts of the devnet's test library used here.
export interface Devnet {
  state(): unknown;
  snapshot(): Promise<Record<string, string>>;
  restore(snap: Record<string, string>): Promise<void>;
  freshAccount(options: { kvl?: string; native?: string }): Promise<{ privateKey: string; address: string }>;
  timeTravel(seconds: number): Promise<number>;
  waitFor<T>(what: string, check: () => Promise<T>, timeoutMs?: number): Promise<T>;
  roleAccount(role: string): { address: string };
  setHostMode(host: 'faucet' | 'gateway' | 'web', mode: 'normal' | '404' | 'stall' | 'stall-body' | 'down'): Promise<unknown>;
  setManifest(host: 'web' | 'gateway', manifest: unknown): Promise<unknown>;
  setRawManifest(host: 'web' | 'gateway', raw: string, options?: { status?: number; contentType?: string }): Promise<unknown>;
  resetServices(): Promise<unknown>;
  seedData: {
    ALLOCATIONS: ReadonlyArray<{ email: string; orderId: string; amount: string }>;
    USER_STAKES: ReadonlyArray<{ amount: string; lockDays: number; apr: number }>;
    PROPOSALS: ReadonlyArray<{ id: number; status: number; quadraticVoting: boolean; title: string }>;
    MUSIC_RIGHTS: ReadonlyArray<{ owner: string; beatTitle: string; burned?: boolean }>;
  };
}

export async function importDevnet(): Promise<Devnet> {
  return (await import(/* @vite-ignore */ new URL('../../../devnet/lib/testing.mjs', import.meta.url).href)) as Devnet;
}

