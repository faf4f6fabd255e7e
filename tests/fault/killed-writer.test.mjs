// korvel-hostctl killed with SIGKILL while it writes a file, at random moments
// and the moment its temporary file appears: the file is always the whole old
// or the whole new one, and once a later write has finished no temporary file
// of a killed writer is left behind. Each test requires kills that landed
// mid-write, which random moments alone may miss.
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { runHost, runKilledAfter, runKilledOnCreate, scratch, sessionMillis, temporariesOf } from './hostctl.mjs';

// Each test stops after KILLS rounds or SECONDS, whichever comes first.
const KILLS = Number(process.env.KORVEL_FAULT_KILLS ?? 200);
const SECONDS = Number(process.env.KORVEL_FAULT_SECONDS ?? 25);
const work = scratch('killed-writer');
after(work.remove);

const KEY = `0x${'4c0883a69102937d6231471b5dbb6204fe5129617082792ae468d01a3f362318'}`;
const keystoreLayout = (secretBytes) =>
  new RegExp(`^\\{\\n  "ciphertext": "[0-9a-f]{${2 * (secretBytes + 16)}}",\\n  "nonce": "[0-9a-f]{24}",\\n  "salt": "[0-9a-f]{32}"\\n\\}$`);

// Kills sessions and checks the target after each. A killed writer may leave
// its temporary file; every tenth round runs to the end instead, after which
// none may remain. Every fifth round otherwise kills the writer as soon as its
// temporary file appears; the others kill at a random moment.
async function killRepeatedly({ home, dir, name, callsFor, check, writesFirst = false }) {
  // killedMidWrite: kills that left a temporary file, i.e. landed between its
  // creation and the rename.
  const outcomes = { old: 0, new: 0, killedMidWrite: 0 };
  const session = sessionMillis(home, callsFor(0));
  // Half the kills land anywhere in a session (or a little past it), half
  // around the write, a sliver of the session next to the key derivation: at
  // its end for a new keystore, right after start-up for the unlock rewrite.
  const writeAt = writesFirst ? sessionMillis(home, []) : session;
  const moment = () =>
    Math.random() < 0.5 ? Math.random() * 1.2 * session : Math.max(0, writeAt + (Math.random() - 0.5) * 0.3 * session);
  check(0);
  const deadline = Date.now() + SECONDS * 1000;
  for (let round = 1; round <= KILLS && Date.now() < deadline; round += 1) {
    const calls = callsFor(round);
    if (round % 10 === 0) {
      runHost(home, calls);
      assert.deepEqual(temporariesOf(dir, name), [], `round ${round}: temporaries after a finished write`);
    } else {
      const before = temporariesOf(dir, name).length;
      if (round % 5 === 0) await runKilledOnCreate(home, calls, dir, `.${name}.tmp-`);
      else await runKilledAfter(home, calls, moment());
      if (temporariesOf(dir, name).length > before) outcomes.killedMidWrite += 1;
    }
    outcomes[check(round)] += 1;
  }
  assert.ok(outcomes.killedMidWrite > 0, `no kill landed mid-write: ${JSON.stringify(outcomes)}`);
  return outcomes;
}

test('create_wallet killed mid-write leaves the whole old or the whole new keystore', async () => {
  const home = join(work.dir, 'create');
  const dir = join(home, '.korvel');
  const path = join(dir, 'wallet.json');
  // Secrets of different lengths, so the two keystores differ in length too.
  const secretFor = (round) => (round % 2 === 0 ? 'short secret' : 'a longer secret, twelve words or a key');
  let old = null;
  let writtenIn = 0;
  const outcomes = await killRepeatedly({
    home,
    dir,
    name: 'wallet.json',
    callsFor: (round) => [['create_wallet', { mnemonic: secretFor(round), password: `pw ${round % 2}` }]],
    check: (round) => {
      const now = readFileSync(path, 'utf8');
      if (round === 0 || now === old) {
        old = now;
        return 'old';
      }
      assert.match(now, keystoreLayout(Buffer.byteLength(secretFor(round))), `round ${round}: not a whole keystore`);
      old = now;
      writtenIn = round;
      return 'new';
    },
  });
  // The newest keystore opens with its own password and holds its own secret.
  assert.deepEqual(runHost(home, [['unlock_wallet', { password: `pw ${writtenIn % 2}` }]]), [{ ok: secretFor(writtenIn) }]);
  console.log(`create_wallet: ${JSON.stringify(outcomes)}`);
});

test('unlock_wallet killed during its rewrite leaves the keystore byte for byte', async () => {
  const home = join(work.dir, 'unlock');
  const dir = join(home, '.korvel');
  const path = join(dir, 'wallet.json');
  assert.deepEqual(runHost(home, [['create_wallet', { mnemonic: 'the secret', password: 'pw' }]]), [
    { ok: 'Wallet created successfully' },
  ]);
  const original = readFileSync(path);
  const outcomes = await killRepeatedly({
    home,
    dir,
    name: 'wallet.json',
    callsFor: () => [['unlock_wallet', { password: 'pw' }]],
    writesFirst: true,
    check: (round) => {
      assert.ok(readFileSync(path).equals(original), `round ${round}: the keystore changed`);
      return 'old';
    },
  });
  assert.deepEqual(runHost(home, [['unlock_wallet', { password: 'pw' }]]), [{ ok: 'the secret' }]);
  console.log(`unlock_wallet: ${JSON.stringify(outcomes)}`);
});

test('encrypt_audio killed mid-write leaves the whole old or the whole new output', async () => {
  const home = join(work.dir, 'audio');
  const dir = join(work.dir, 'music');
  mkdirSync(dir, { recursive: true });
  const input = join(dir, 'track.mp3');
  const output = join(dir, 'track.kvl');
  // Large enough that writing it takes a good part of the session.
  const plain = Buffer.alloc(4 << 20);
  for (let i = 0; i < plain.length; i += 4) plain.writeUInt32LE((i * 2654435761) >>> 0, i);
  writeFileSync(input, plain);

  // Two keys give two different whole outputs; each round writes the other one.
  const keyFor = (round) => `${KEY}${round % 2}`;
  const callsFor = (round) => [
    ['set_active_key', { key: keyFor(round) }],
    ['encrypt_audio', { inputPath: input, outputPath: output }],
  ];
  const whole = [0, 1].map((parity) => {
    runHost(home, callsFor(parity));
    return readFileSync(output);
  });
  assert.equal(whole[0].length, plain.length + 16);
  assert.ok(!whole[0].equals(whole[1]));

  const outcomes = await killRepeatedly({
    home,
    dir,
    name: 'track.kvl',
    callsFor,
    check: (round) => {
      const now = readFileSync(output);
      if (now.equals(whole[round % 2])) return 'new';
      assert.ok(now.equals(whole[1 - (round % 2)]), `round ${round}: the output is neither whole file`);
      return 'old';
    },
  });
  assert.deepEqual(readdirSync(dir).sort(), ['track.kvl', 'track.mp3'].concat(temporariesOf(dir, 'track.kvl')).sort());
  console.log(`encrypt_audio: ${JSON.stringify(outcomes)}`);
});
