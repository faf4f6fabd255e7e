import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { resolveObjectURL } from 'node:buffer';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { audioUrlForPath, createProtectedAudioLoader, isAbortError } from './protectedAudio';

describe('audioUrlForPath', () => {
  // What the host does with the URL text it receives: everything after "//",
  // every escape decoded.
  const hostPathFor = (url: string) => decodeURIComponent(url.slice('korvel-audio://'.length));

  it.each([
    ['/home/u/a b.mp3', 'korvel-audio:///home/u/a%20b.mp3'],
    ['/home/用户/音乐/歌.mp3', 'korvel-audio:///home/%E7%94%A8%E6%88%B7/%E9%9F%B3%E4%B9%90/%E6%AD%8C.mp3'],
    ['E:\\music\\track.kvl', 'korvel-audio://E%3A/music/track.kvl'],
    ['/m/100%20%.mp3', 'korvel-audio:///m/100%2520%25.mp3'],
    ['/m/a?t=1#x.mp3', 'korvel-audio:///m/a%3Ft%3D1%23x.mp3'],
    ['me@box:music/a.mp3', 'korvel-audio://me%40box%3Amusic/a.mp3'],
    ['', 'korvel-audio://'],
  ])('%j reaches the host unchanged', (typed, url) => {
    expect(audioUrlForPath(typed)).toBe(url);
    // The URL parser keeps the text as it is, so the web view hands it on as built.
    expect(new URL(url).href).toBe(url);
    expect(hostPathFor(url)).toBe(typed.replace(/\\/g, '/'));
  });

  it('does not throw on a lone surrogate', () => {
    expect(audioUrlForPath('/m/\uD800.mp3')).toBe('korvel-audio:///m/%EF%BF%BD.mp3');
  });
});

describe('createProtectedAudioLoader', () => {
  let server: Server;
  let base = '';
  const aborted: string[] = [];
  const held: ServerResponse[] = [];

  beforeAll(async () => {
    server = createServer((req: IncomingMessage, res: ServerResponse) => {
      const name = req.url ?? '';
      if (name.startsWith('/slow')) {
        res.on('close', () => { if (!res.writableEnded) aborted.push(name); });
        held.push(res);
        return;
      }
      if (name === '/missing') {
        res.writeHead(500).end('Encrypted audio file not found');
        return;
      }
      res.writeHead(200, { 'Content-Type': 'audio/mpeg', 'Access-Control-Allow-Origin': '*' }).end(`bytes of ${name}`);
    });
    await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
    base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  });
  afterAll(async () => {
    held.forEach((res) => res.destroy());
    await new Promise((done) => server.close(done));
  });

  const blobText = async (objectUrl: string) => {
    const blob = resolveObjectURL(objectUrl);
    expect(blob, `${objectUrl} should still be live`).toBeDefined();
    return { type: blob!.type, text: await blob!.text() };
  };

  it('hands out one live object URL at a time, for success and failure alike', async () => {
    const loader = createProtectedAudioLoader();
    const first = await loader.load(`${base}/one.kvl`);
    expect(await blobText(first)).toEqual({ type: 'audio/mpeg', text: 'bytes of /one.kvl' });

    const second = await loader.load(`${base}/two.kvl`);
    expect(await blobText(second)).toEqual({ type: 'audio/mpeg', text: 'bytes of /two.kvl' });
    expect(resolveObjectURL(first)).toBeUndefined();

    await expect(loader.load(`${base}/missing`)).rejects.toThrow('Encrypted audio file not found');
    expect(resolveObjectURL(second)).toBeUndefined();

    const third = await loader.load(`${base}/three.kvl`);
    loader.dispose();
    expect(resolveObjectURL(third)).toBeUndefined();
  });

  it('cancels the earlier fetch when the source changes', async () => {
    const loader = createProtectedAudioLoader();
    const shown = await loader.load(`${base}/shown.kvl`);
    const slow = loader.load(`${base}/slow-1`);
    const slowOutcome = slow.catch((error: unknown) => error);

    const next = await loader.load(`${base}/next.kvl`);
    expect(isAbortError(await slowOutcome)).toBe(true);
    expect(await blobText(next)).toEqual({ type: 'audio/mpeg', text: 'bytes of /next.kvl' });
    expect(resolveObjectURL(shown)).toBeUndefined();

    const cancelled = loader.load(`${base}/slow-2`).catch((error: unknown) => error);
    loader.dispose();
    expect(isAbortError(await cancelled)).toBe(true);
    expect(resolveObjectURL(next)).toBeUndefined();

    await expect.poll(() => aborted.slice().sort()).toEqual(['/slow-1', '/slow-2']);
  });
});
