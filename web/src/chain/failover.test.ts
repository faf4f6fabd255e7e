import { describe, expect, it, vi } from 'vitest';
import type { JsonRpcProvider } from 'ethers';
import { withRpcFailover } from './failover';

// Stand-in clients that remember their endpoint and whether they were destroyed.
function fakeClients() {
  const made: { url: string; destroyed: boolean }[] = [];
  const connect = (url: string) => {
    const client = { url, destroyed: false, destroy() { client.destroyed = true; } };
    made.push(client);
    return client as unknown as JsonRpcProvider;
  };
  return { made, connect };
}

const urlOf = (client: JsonRpcProvider) => (client as unknown as { url: string }).url;

describe('withRpcFailover', () => {
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);

  it.each([
    { name: 'primary answers', failing: [], result: 'a', tried: ['a'] },
    { name: 'primary down', failing: ['a'], result: 'b', tried: ['a', 'b'] },
  ])('takes the first endpoint that completes: $name', async ({ failing, result, tried }) => {
    const { made, connect } = fakeClients();
    const value = await withRpcFailover(
      async (client) => {
        if (failing.includes(urlOf(client))) throw new Error('down ' + urlOf(client));
        return urlOf(client);
      },
      ['a', 'b'],
      connect,
    );
    expect(value).toBe(result);
    expect(made.map((c) => c.url)).toEqual(tried);
    expect(made.every((c) => c.destroyed)).toBe(true);
  });

  it('fails with the last endpoint error when every endpoint fails', async () => {
    const { made, connect } = fakeClients();
    const run = withRpcFailover(
      async (client) => {
        throw new Error('down ' + urlOf(client));
      },
      ['a', 'b'],
      connect,
    );
    await expect(run).rejects.toThrow('down b');
    expect(made.every((c) => c.destroyed)).toBe(true);
  });

  it('reruns a partly done operation from its start on the next endpoint', async () => {
    const { connect } = fakeClients();
    const writes: string[] = [];
    await withRpcFailover(
      async (client) => {
        writes.push('native ' + urlOf(client));
        if (urlOf(client) === 'a') throw new Error('token read failed');
        writes.push('token ' + urlOf(client));
      },
      ['a', 'b'],
      connect,
    );
    expect(writes).toEqual(['native a', 'native b', 'token b']);
  });

  it('names no endpoint error when there is no endpoint', async () => {
    const { connect } = fakeClients();
    await expect(withRpcFailover(async () => 1, [], connect)).rejects.toThrow('All RPC endpoints unreachable');
  });

  it('keeps a non-Error rejection as it is', async () => {
    const { connect } = fakeClients();
    await expect(
      withRpcFailover(
        async () => {
          throw 'plain text';
        },
        ['a'],
        connect,
      ),
    ).rejects.toBe('plain text');
  });
});
