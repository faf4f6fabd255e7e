// The update check against the devnet's two manifest hosts.
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { importDevnet, onDevnet, type Devnet } from '../tabs/devnetTesting';
import { checkForUpdate, FALLBACK_RELEASE } from './manifest';

describe.runIf(onDevnet)('update check on the devnet hosts', { timeout: 30_000 }, () => {
  let devnet: Devnet;
  beforeAll(async () => {
    devnet = await importDevnet();
    devnet.state();
  });
  afterEach(async () => {
    await devnet.resetServices();
  });

  it('reads the main web host manifest', async () => {
    await devnet.setManifest('web', { version: '1.6.2', pub_date: '2027-02-03T10:00:00Z', notes: 'a\n\nb' });
    expect(await checkForUpdate()).toMatchObject({
      updateAvailable: true,
      latestVersion: '1.6.2',
      releaseDate: '2027-02-03',
      releaseNotes: ['a', 'b'],
    });
  });

  it.each([
    ['answers 404', 'web', '404'],
    ['never sends a head', 'web', 'stall'],
    ['is down', 'web', 'down'],
  ] as const)('moves on to the API host when the web host %s', async (_name, host, mode) => {
    await devnet.setManifest('gateway', { version: '1.7.0' });
    await devnet.setHostMode(host, mode);
    const info = await checkForUpdate();
    expect(info.latestVersion).toBe('1.7.0');
    expect(info.downloadUrl.endsWith('/download/desktop/')).toBe(true);
  });

  it('moves on when the manifest version is not a text', async () => {
    await devnet.setManifest('web', { version: 1.9 });
    await devnet.setManifest('gateway', { version: '1.8.0' });
    expect((await checkForUpdate()).latestVersion).toBe('1.8.0');
  });

  it('holds the check while a head that came in time is followed by a stalled body', async () => {
    await devnet.setHostMode('web', 'stall-body');
    const outcome = await Promise.race([
      checkForUpdate().then(() => 'answered'),
      new Promise((resolve) => setTimeout(() => resolve('still waiting'), 5000)),
    ]);
    expect(outcome).toBe('still waiting');
  });

  it('falls back to the built-in release, up to date, with both hosts down', async () => {
    await devnet.setHostMode('web', 'down');
    await devnet.setHostMode('gateway', 'down');
    const info = await checkForUpdate();
    expect(info.updateAvailable).toBe(false);
    expect(info.releaseNotes).toEqual(FALLBACK_RELEASE.releaseNotes);
  });
});
