// Every file the host writes, written when the disk is full (a small tmpfs
// filled to the brim, where mounting is allowed) or the process may not grow
// files (RLIMIT_FSIZE): the call answers the system's error text, the file
// that was there survives byte for byte, and no temporary file is left.
import { spawnSync } from 'node:child_process';
import { closeSync, mkdirSync, openSync, readFileSync, readdirSync, writeFileSync, writeSync } from 'node:fs';
import { join } from 'node:path';
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { runHost, scratch } from './hostctl.mjs';

const work = scratch('full-disk');
after(() => {
  for (const mount of mounts) spawnSync('umount', [mount]);
  work.remove();
});
const mounts = [];

const TX = { tx_hash: '0xold', from_address: '0xa', to_address: '0xb', amount: '1 KVL', timestamp: 1, status: 'Success' };
const NEW_TX = { ...TX, tx_hash: '0xnew', timestamp: 2 };

// A home with a keystore, a cached row and a protected track, all written
// while there was room.
function populate(root) {
  const home = join(root, 'home');
  const music = join(root, 'music');
  mkdirSync(music, { recursive: true });
  writeFileSync(join(music, 'in.mp3'), Buffer.alloc(64 * 1024, 7));
  const answers = runHost(home, [
    ['create_wallet', { mnemonic: 'old secret', password: 'pw' }],
    ['cache_transaction', { tx: TX }],
    ['set_active_key', { key: 'old key' }],
    ['encrypt_audio', { inputPath: join(music, 'in.mp3'), outputPath: join(music, 'out.kvl') }],
  ]);
  assert.ok(answers.every((answer) => 'ok' in answer), JSON.stringify(answers));
  return { home, music, files: [join(home, '.korvel', 'wallet.json'), join(home, '.korvel', 'cache.db'), join(music, 'out.kvl')] };
}

function snapshot(paths) {
  return paths.map((path) => readFileSync(path));
}

function fillUp(dir) {
  const fd = openSync(join(dir, 'filler'), 'w');
  const block = Buffer.alloc(4096, 1);
  try {
    for (;;) writeSync(fd, block);
  } catch (error) {
    assert.equal(error.code, 'ENOSPC');
  } finally {
    closeSync(fd);
  }
}

function tryMountTmpfs(dir, size) {
  mkdirSync(dir, { recursive: true });
  const run = spawnSync('mount', ['-t', 'tmpfs', '-o', `size=${size}`, 'tmpfs', dir], { encoding: 'utf8' });
  if (run.status !== 0) return false;
  mounts.push(dir);
  return true;
}

// The writes under the limit, then the same home without it.
function assertWritesFailCleanly({ home, music, files }, wrapper, ioText, databaseText) {
  const before = snapshot(files);
  const answers = runHost(
    home,
    [
      ['create_wallet', { mnemonic: 'new secret', password: 'new' }],
      ['unlock_wallet', { password: 'pw' }],
      ['set_active_key', { key: 'new key' }],
      ['encrypt_audio', { inputPath: join(music, 'in.mp3'), outputPath: join(music, 'out.kvl') }],
      ['cache_transaction', { tx: NEW_TX }],
    ],
    { wrapper },
  );
  assert.deepEqual(answers, [
    { error: ioText },
    { error: ioText },
    { ok: 'Active key updated' },
    { error: ioText },
    { error: databaseText },
  ]);

  const now = snapshot(files);
  files.forEach((path, i) => assert.ok(now[i].equals(before[i]), `${path} changed`));
  for (const dir of [join(home, '.korvel'), music]) {
    assert.deepEqual(readdirSync(dir).filter((name) => name.includes('.tmp-') || name.endsWith('-journal')), [], dir);
  }
  return () =>
    assert.deepEqual(runHost(home, [['unlock_wallet', { password: 'pw' }], ['get_cached_transactions', {}]]), [
      { ok: 'old secret' },
      { ok: [TX] },
    ]);
}

test('no room left on the file system: each write fails with ENOSPC text and keeps the old file', (t) => {
  const root = join(work.dir, 'tmpfs');
  if (!tryMountTmpfs(root, '1m')) {
    t.skip('mounting a tmpfs is not allowed here; the file size limit case covers the writes');
    return;
  }
  const setup = populate(root);
  fillUp(root);
  const stillReadable = assertWritesFailCleanly(setup, [], 'No space left on device', 'database or disk is full');
  spawnSync('rm', [join(root, 'filler')]);
  stillReadable();
});

test('file size limit: each write fails with EFBIG text and keeps the old file', () => {
  const setup = populate(join(work.dir, 'fsize'));
  // SIGXFSZ would kill the process before it could answer; ignored, the write
  // fails with EFBIG instead, and an ignored signal stays ignored across exec.
  const limited = ['bash', '-c', 'trap "" XFSZ; exec prlimit --fsize=128 -- "$0"'];
  const stillReadable = assertWritesFailCleanly(setup, limited, 'File too large', 'disk I/O error');
  stillReadable();
});
