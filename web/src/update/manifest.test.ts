import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  checkForUpdate,
  DOWNLOAD_PAGE_URL,
  FALLBACK_RELEASE,
  isBrowsableUrl,
  readManifest,
  runningPlatform,
  UnreadableManifest,
  UPDATE_MANIFEST_URLS,
} from './manifest';

const TODAY = '2031-01-02';

describe('readManifest', () => {
  const LINUX = 'linux-x86_64';

  it('reads every member of a complete manifest, the download of the running platform included', () => {
    expect(
      readManifest(
        {
          version: '1.5.0',
          pub_date: '2026-09-12T08:00:00Z',
          notes: ['one', 'two'],
          platforms: {
            'windows-x86_64': { url: 'https://dl.example/setup.exe' },
            'linux-x86_64': { url: 'https://dl.example/korvel_1.5.0_amd64.deb' },
          },
          mandatory: 1,
          extra: 'ignored',
        },
        TODAY,
        LINUX,
      ),
    ).toEqual({
      updateAvailable: true,
      currentVersion: '1.4.0',
      latestVersion: '1.5.0',
      releaseDate: '2026-09-12',
      releaseNotes: ['one', 'two'],
      channel: 'stable',
      downloadUrl: 'https://dl.example/korvel_1.5.0_amd64.deb',
      mandatory: true,
    });
  });

  it.each([
    ['an empty object', {}],
    ['a version of null', { version: null }],
    ['a pub_date of null', { pub_date: null }],
    ['a JSON array', [{ version: '2.0.0' }]],
    ['a JSON null', null],
    ['a JSON text', '2.0.0'],
    ['a JSON number', 7],
  ])('completes %s member by member with the defaults', (_name, body) => {
    expect(readManifest(body, TODAY, LINUX)).toEqual({
      updateAvailable: false,
      currentVersion: '1.4.0',
      latestVersion: '1.4.0',
      releaseDate: TODAY,
      releaseNotes: FALLBACK_RELEASE.releaseNotes,
      channel: 'stable',
      downloadUrl: DOWNLOAD_PAGE_URL,
      mandatory: false,
    });
  });

  it.each([
    ['missing version', { notes: ['x'], mandatory: true }, false, '1.4.0'],
    ['empty version', { version: '' }, false, '1.4.0'],
    ['space before the v', { version: ' v1.5.0' }, false, ' v1.5.0'],
    ['older version', { version: '1.3.9' }, false, '1.3.9'],
    ['prefixed newer version', { version: 'v1.4.1' }, true, 'v1.4.1'],
  ])('version: %s', (_name, manifest, updateAvailable, latestVersion) => {
    expect(readManifest(manifest, TODAY, LINUX)).toMatchObject({ updateAvailable, latestVersion });
  });

  it.each([
    ['list', ['a', '', 'b'], ['a', '', 'b']],
    ['empty list', [], []],
    ['text with an empty line', 'first line\n\nsecond line', ['first line', 'second line']],
    ['empty text', '', []],
    ['list with non-text entries', ['a', 7, null, { text: 'b' }, ['c'], 'd'], ['a', 'd']],
    ['number', 3, FALLBACK_RELEASE.releaseNotes],
    ['object', { a: 1 }, FALLBACK_RELEASE.releaseNotes],
  ])('notes as %s', (_name, notes, expected) => {
    expect(readManifest({ notes }, TODAY, LINUX).releaseNotes).toEqual(expected);
  });

  it.each([
    ['date-time', '2026-09-12T08:00:00Z', '2026-09-12'],
    ['plain date', '2027-01-05', '2027-01-05'],
    ['empty', '', TODAY],
  ])('pub_date as %s', (_name, pub_date, expected) => {
    expect(readManifest({ pub_date }, TODAY, LINUX).releaseDate).toBe(expected);
  });

  const WINDOWS = { 'windows-x86_64': { url: 'https://x.example/setup.exe' } };
  const ARM = { 'linux-aarch64': { url: 'https://x.example/korvel_arm64.deb' } };
  it.each([
    ['only a Windows installer', LINUX, WINDOWS, DOWNLOAD_PAGE_URL],
    ['the entry of another architecture', LINUX, ARM, DOWNLOAD_PAGE_URL],
    ['the entry of the running architecture', 'linux-aarch64', { ...WINDOWS, ...ARM }, 'https://x.example/korvel_arm64.deb'],
    ['an entry without url', LINUX, { 'linux-x86_64': {} }, DOWNLOAD_PAGE_URL],
    ['no object', LINUX, 'https://x.example/a', DOWNLOAD_PAGE_URL],
  ])('platforms with %s', (_name, platform, platforms, expected) => {
    expect(readManifest({ platforms }, TODAY, platform).downloadUrl).toBe(expected);
  });

  it.each([
    ['version of another type', { version: 150 }],
    ['pub_date of another type', { version: '2.0.0', pub_date: 20260912 }],
  ])('%s is unreadable', (_name, manifest) => {
    expect(() => readManifest(manifest, TODAY, LINUX)).toThrow(UnreadableManifest);
  });
});

describe('runningPlatform', () => {
  it.each([
    ['Linux x86_64', 'linux-x86_64'],
    ['Linux aarch64', 'linux-aarch64'],
    ['', 'linux-x86_64'],
    ['MacIntel', 'linux-x86_64'],
  ])('the web view reporting %j reads the %s entry', (reported, key) => {
    expect(runningPlatform(reported)).toBe(key);
  });
});

describe('isBrowsableUrl', () => {
  it.each([
    ['https://www.example/download/setup.exe', true],
    ['http://www.example/', true],
    ['file:///etc/passwd', false],
    ['javascript:alert(1)', false],
    ['korvel-audio:///tmp/a.kvl', false],
    ['/download/desktop/', false],
    ['', false],
  ])('%s -> %s', (url, expected) => {
    expect(isBrowsableUrl(url)).toBe(expected);
  });
});

describe('UPDATE_MANIFEST_URLS', () => {
  it('asks the main web host first, then the API host', () => {
    const profile = __KORVEL_PROFILE__;
    expect(UPDATE_MANIFEST_URLS).toEqual([
      `${profile.mainWebHost}/download/desktop/latest.json`,
      `${profile.apiHost}/api/desktop/latest.json`,
    ]);
  });
});

// A manifest host with one behaviour per path.
describe('checkForUpdate against a live host', () => {
  // Long enough for a loaded CI machine to answer a local request in time.
  const HEAD_TIMEOUT_MS = 1000;
  let server: Server;
  let base = '';
  let closedPortUrl = '';
  // The paths the host was asked for, in order.
  const asked: string[] = [];
  const good = { version: '1.6.0', pub_date: '2030-05-06', notes: 'fresh\n\nbuild' };

  beforeAll(async () => {
    server = createServer((request, response) => {
      asked.push(request.url ?? '');
      const send = (status: number, body: string) => {
        response.writeHead(status, { 'Content-Type': 'application/json' });
        response.end(body);
      };
      switch (request.url) {
        case '/missing':
          return send(404, JSON.stringify({ version: '9.9.9' }));
        case '/good':
          if (request.headers.accept !== 'application/json') return send(406, '{}');
          return send(200, JSON.stringify(good));
        case '/other':
          return send(200, JSON.stringify({ version: '1.7.0' }));
        case '/silent':
          return; // never answers
        case '/stalled-body':
          response.writeHead(200, { 'Content-Type': 'application/json' });
          response.flushHeaders();
          setTimeout(() => response.end(JSON.stringify({ version: '1.8.0' })), HEAD_TIMEOUT_MS * 3);
          return;
        case '/not-json':
          return send(200, '<html>maintenance</html>');
        case '/wrong-type':
          return send(200, JSON.stringify({ version: '2.0.0', pub_date: 5 }));
        default:
          return send(500, '{}');
      }
    });
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;

    const probe = createServer();
    await new Promise<void>((resolve) => probe.listen(0, '127.0.0.1', resolve));
    closedPortUrl = `http://127.0.0.1:${(probe.address() as AddressInfo).port}/latest.json`;
    await new Promise<void>((resolve) => probe.close(() => resolve()));
  });

  afterAll(async () => {
    server.closeAllConnections();
    await new Promise<void>((resolve) => server.close(() => resolve()));
  });

  const check = (...paths: string[]) =>
    checkForUpdate({
      urls: paths.map((path) => (path.startsWith('http') ? path : base + path)),
      headTimeoutMs: HEAD_TIMEOUT_MS,
      now: () => new Date('2031-01-02T23:59:00Z'),
    });

  it.each([
    ['an error status', '/missing'],
    ['no head in time', '/silent'],
    ['a body that is not JSON', '/not-json'],
    ['a member of the wrong type', '/wrong-type'],
  ])('moves on to the second host after %s', async (_name, firstPath) => {
    const info = await check(firstPath, '/good');
    expect(info).toMatchObject({ latestVersion: '1.6.0', releaseDate: '2030-05-06', updateAvailable: true });
    expect(info.releaseNotes).toEqual(['fresh', 'build']);
  });

  it('uses the first host that answers and never asks the second', async () => {
    asked.length = 0;
    expect((await check('/other', '/good')).latestVersion).toBe('1.7.0');
    expect(asked).toEqual(['/other']);
  });

  it('waits for a body that arrives after the head timeout', async () => {
    expect((await check('/stalled-body', '/good')).latestVersion).toBe('1.8.0');
  });

  it('falls back to the built-in release, up to date, when no host can be reached', async () => {
    const info = await check(closedPortUrl, closedPortUrl);
    expect(info).toEqual({ ...FALLBACK_RELEASE, releaseNotes: [...FALLBACK_RELEASE.releaseNotes] });
    expect(info.updateAvailable).toBe(false);
    expect(info.releaseNotes).toHaveLength(5);
  });

  it('falls back when every host fails in its own way', async () => {
    expect((await check('/missing', '/silent')).latestVersion).toBe(FALLBACK_RELEASE.latestVersion);
  });
});
