// Protected audio in the real web view: the page fetches korvel-audio URLs
// and plays what it gets through an object URL, as the music tab does.
import assert from 'node:assert/strict';
import { toneWav } from './fixtures.mjs';
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { invoke, launchApp } from './harness.mjs';

const KEY = '0x' + '4f'.repeat(32);
const OTHER_KEY = '0x' + '11'.repeat(32);


const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// What the page's player does: fetch the URL, play the bytes from an object URL.
const FETCH_AND_PLAY = `
  const [url, done] = arguments;
  (async () => {
    const response = await fetch(url);
    const bytes = new Uint8Array(await response.arrayBuffer());
    const digest = Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', bytes)))
      .map((b) => b.toString(16).padStart(2, '0')).join('');
    const result = { status: response.status, type: response.headers.get('Content-Type'),
      cors: response.headers.get('Access-Control-Allow-Origin'), digest, size: bytes.length,
      body: response.status === 200 ? '' : new TextDecoder().decode(bytes) };
    if (response.status !== 200) return result;
    const audio = new Audio(URL.createObjectURL(new Blob([bytes], { type: 'audio/wav' })));
    result.playback = await new Promise((resolve) => {
      audio.addEventListener('loadedmetadata', () => resolve({ loaded: true, duration: audio.duration }));
      audio.addEventListener('error', () => resolve({ loaded: false, code: audio.error && audio.error.code }));
      setTimeout(() => resolve({ loaded: false, code: 'timeout' }), 15000);
    });
    return result;
  })().then(done, (e) => done({ failed: String(e) }));`;

describe('korvel-audio in the real window', () => {
  let app;
  let dir;
  const plain = toneWav(0.5);

  before(async () => {
    app = await launchApp();
    dir = join(app.home, '音乐 files');
    mkdirSync(dir);
    writeFileSync(join(dir, 'tone.wav'), plain);
    assert.deepEqual(await invoke(app.session, 'set_active_key', { key: KEY }), { ok: 'Active key updated' });
    const encrypted = await invoke(app.session, 'encrypt_audio', {
      inputPath: join(dir, 'tone.wav'),
      outputPath: join(dir, 'tone.kvl'),
    });
    assert.deepEqual(encrypted, { ok: 'Audio encrypted successfully' });
  });
  after(() => app?.close());

  const url = (path) => 'korvel-audio://' + path;

  test('a protected file comes back decrypted with both headers and plays', async () => {
    assert.equal(readFileSync(join(dir, 'tone.kvl')).length, plain.length + 16);
    const result = await app.session.executeAsync(FETCH_AND_PLAY, [url(join(dir, 'tone.kvl'))]);
    assert.equal(result.status, 200, JSON.stringify(result));
    assert.equal(result.type, 'audio/mpeg');
    // The page's origin differs from the scheme's: the fetch succeeding at all
    // shows that the host's Access-Control-Allow-Origin answer names the
    // page's origin (the host unit tests check the exact headers; CORS hides
    // that one from scripts).
    assert.equal(result.digest, sha256(plain));
    assert.equal(result.playback.loaded, true, JSON.stringify(result.playback));
    assert.ok(Math.abs(result.playback.duration - 0.5) < 0.05);
  });

  test('a plain file is served as it is; a query does not change the file', async () => {
    const result = await app.session.executeAsync(FETCH_AND_PLAY, [url(join(dir, 'tone.wav')) + '?t=1']);
    assert.equal(result.digest, sha256(plain));
    assert.equal(result.playback.loaded, true);
  });

  test('under another key a protected file is refused, since its stored bytes are not audio; the page stays usable', async () => {
    await invoke(app.session, 'set_active_key', { key: OTHER_KEY });
    const result = await app.session.executeAsync(FETCH_AND_PLAY, [url(join(dir, 'tone.kvl'))]);
    assert.ok(result.failed, JSON.stringify(result));
    assert.deepEqual(await invoke(app.session, 'check_wallet_exists'), { ok: false });
    await invoke(app.session, 'set_active_key', { key: KEY });
  });

  test('a missing file and a directory fail the fetch, and the page stays usable', async () => {
    // Error answers carry no CORS header, so the page sees a failed load.
    for (const path of [join(dir, 'nope.kvl'), dir]) {
      const result = await app.session.executeAsync(FETCH_AND_PLAY, [url(path)]);
      assert.ok(result.failed, JSON.stringify(result));
    }
    assert.deepEqual(await invoke(app.session, 'check_wallet_exists'), { ok: false });
  });
});
