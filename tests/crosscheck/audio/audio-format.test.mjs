// Protected audio files written by the host open with Node's own AES-GCM under
// SHA-256(key text + salt), the all-zero nonce and the tag at the end.
import { createDecipheriv, createHash, randomBytes } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { runHost as runHostIn } from '../../support/hostctl.mjs';

const buildDir = process.env.KORVEL_BUILD_DIR ?? resolve('build');

// The salt of the profile this build was configured with.
function buildSalt() {
  let profile = resolve('config/profiles/production.json');
  try {
    const cache = readFileSync(join(buildDir, 'CMakeCache.txt'), 'utf8');
    profile = /^KORVEL_PROFILE:FILEPATH=(.*)$/m.exec(cache)?.[1] ?? profile;
  } catch {}
  return JSON.parse(readFileSync(profile, 'utf8')).audioKeySalt;
}
const salt = buildSalt();

const work = mkdtempSync(join(tmpdir(), 'korvel-audio-crosscheck-'));
after(() => rmSync(work, { recursive: true, force: true }));

const runHost = (calls) => runHostIn(work, calls, { cwd: work });

function open(file, keyText) {
  const key = createHash('sha256').update(Buffer.concat([Buffer.from(keyText, 'utf8'), Buffer.from(salt, 'ascii')])).digest();
  const decipher = createDecipheriv('aes-256-gcm', key, Buffer.alloc(12));
  decipher.setAuthTag(file.subarray(file.length - 16));
  return Buffer.concat([decipher.update(file.subarray(0, file.length - 16)), decipher.final()]);
}

function protect(keyText, plain, name) {
  const input = join(work, `${name}.mp3`);
  const output = join(work, `${name}.kvl`);
  writeFileSync(input, plain);
  const answers = runHost([
    ['set_active_key', { key: keyText }],
    ['encrypt_audio', { inputPath: input, outputPath: output }],
  ]);
  assert.deepEqual(answers, [{ ok: 'Active key updated' }, { ok: 'Audio encrypted successfully' }]);
  return readFileSync(output);
}

const pageKey = `0x${randomBytes(32).toString('hex')}`;

for (const [name, fileName, keyText, plain] of [
  ['page key, odd-sized file', 'track', pageKey, randomBytes(1_000_003)],
  ['empty key, empty file', 'silence', '', Buffer.alloc(0)],
  ['non-ASCII key text', 'header', '密钥 ключ', Buffer.from('RIFF\0\0\0\0WAVEfmt ')],
  ['file names with spaces and non-ASCII', '歌 曲', pageKey, randomBytes(4097)],
]) {
  test(`host output opens with Node: ${name}`, () => {
    const file = protect(keyText, plain, fileName);
    assert.equal(file.length, plain.length + 16);
    assert.deepEqual(open(file, keyText), plain);
  });
}

test('the key text is used byte for byte', () => {
  const plain = randomBytes(2048);
  const file = protect(pageKey.toUpperCase(), plain, 'upper');
  assert.throws(() => open(file, pageKey), /unable to authenticate/);
  assert.deepEqual(open(file, pageKey.toUpperCase()), plain);
});
