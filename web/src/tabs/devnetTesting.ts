import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterEach, beforeAll, beforeEach } from 'vitest';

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
    USER_INCOMING: { from: string; amount: string; daysAgo: number };
  };
}

export async function importDevnet(): Promise<Devnet> {
  return (await import(/* @vite-ignore */ new URL('../../../devnet/lib/testing.mjs', import.meta.url).href)) as Devnet;
}


// Registers hooks in the calling describe block: the devnet's library is
// loaded once, and both chains go back to where they were after every test.
// The returned function gives the library.
export function useSnapshottedDevnet<D extends Devnet = Devnet>(): () => D {
  let devnet: D | undefined;
  let snap: Record<string, string> | undefined;
  beforeAll(async () => {
    devnet = (await importDevnet()) as D;
    devnet.state();
  });
  beforeEach(async () => {
    snap = await devnet!.snapshot();
  });
  afterEach(async () => {
    if (snap) await devnet!.restore(snap);
    snap = undefined;
  });
  return () => devnet!;
}

export interface RpcProxy {
  url: string;
  // Every JSON-RPC method called through the proxy, in order (each member of
  // a batch counts).
  methods: string[];
  close(): Promise<void>;
}

// A JSON-RPC endpoint in front of `target` that records the methods called
// and can rewrite each answer (to play a node that answers differently).
export async function rpcProxy(target: string, rewrite: (method: string, answer: unknown) => unknown = (_m, a) => a): Promise<RpcProxy> {
  const methods: string[] = [];
  const server: Server = createServer(async (req, res) => {
    const chunks: Buffer[] = [];
    for await (const chunk of req) chunks.push(chunk as Buffer);
    const body = Buffer.concat(chunks).toString('utf8');
    const parsed = JSON.parse(body);
    const calls: { id: unknown; method: string }[] = Array.isArray(parsed) ? parsed : [parsed];
    calls.forEach((call) => methods.push(call.method));
    const methodOf = new Map(calls.map((call) => [call.id, call.method]));
    const answer = await fetch(target, { method: 'POST', headers: { 'content-type': 'application/json' }, body });
    const json = await answer.json();
    const one = (reply: { id: unknown }) => rewrite(methodOf.get(reply.id) ?? '', reply);
    const rewritten = Array.isArray(json) ? json.map(one) : one(json);
    res.writeHead(answer.status, { 'content-type': 'application/json' }).end(JSON.stringify(rewritten));
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${(server.address() as AddressInfo).port}`,
    methods,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
