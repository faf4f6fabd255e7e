// Two korvel-hostctl processes writing and reading one cache.db at the same
// time: each call either stores its whole row or answers SQLite's busy text,
// every listing is ordered newest first and holds only whole rows, and in the
// end the table holds exactly the rows whose calls succeeded.
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { answersOf, hostctl, runHost, scratch } from './hostctl.mjs';

const CALLS_PER_WRITER = Number(process.env.KORVEL_FAULT_CACHE_CALLS ?? 1500);
const LIST_EVERY = 100;
const BUSY = 'database is locked';
const STORED = 'Transaction cached successfully';

const work = scratch('cache-contention');
after(work.remove);

// Timestamps collide across writers and within one, and go negative.
function record(writer, index) {
  return {
    tx_hash: `0x${writer}${String(index).padStart(63, '0')}`,
    from_address: `0xfrom-${writer}-${index}`,
    to_address: `0xto-${index}`,
    amount: `${index}.${writer} KVL`,
    timestamp: ((index * 7919) % 1000) - 100,
    status: 'Success',
  };
}

function writerSession(home, writer) {
  const calls = [];
  for (let index = 0; index < CALLS_PER_WRITER; index += 1) {
    calls.push(['cache_transaction', { tx: record(writer, index) }]);
    if (index % LIST_EVERY === LIST_EVERY - 1) calls.push(['get_cached_transactions', {}]);
  }
  return new Promise((done, failed) => {
    const child = spawn(hostctl, [], { env: { ...process.env, HOME: home }, stdio: ['pipe', 'pipe', 'inherit'] });
    let stdout = '';
    child.stdout.setEncoding('utf8').on('data', (chunk) => (stdout += chunk));
    child.on('error', failed);
    child.on('exit', (status) => (status === 0 ? done({ calls, answers: answersOf(stdout) }) : failed(new Error(`writer ${writer}: ${status}`))));
    child.stdin.end(calls.map((call) => JSON.stringify(call)).join('\n') + '\n');
  });
}

const byHash = new Map();
for (const writer of [1, 2]) for (let i = 0; i < CALLS_PER_WRITER; i += 1) byHash.set(record(writer, i).tx_hash, record(writer, i));

function assertListing(rows, where) {
  for (let i = 0; i < rows.length; i += 1) {
    assert.deepEqual(rows[i], byHash.get(rows[i].tx_hash), `${where}: row ${i} is not a whole sent record`);
    if (i > 0) assert.ok(rows[i - 1].timestamp >= rows[i].timestamp, `${where}: rows ${i - 1} and ${i} out of order`);
  }
}

test('two processes hammering one cache.db store whole rows or answer busy, listings stay ordered', async () => {
  const home = join(work.dir, 'home');
  runHost(home, []);  // creates cache.db and its table, as start-up does
  const sessions = await Promise.all([writerSession(home, 1), writerSession(home, 2)]);

  const stored = new Set();
  let busy = 0;
  sessions.forEach(({ calls, answers }, w) => {
    assert.equal(answers.length, calls.length, `writer ${w + 1}: one answer per call`);
    calls.forEach(([name, args], i) => {
      const answer = answers[i];
      if ('error' in answer) {
        assert.equal(answer.error, BUSY, `writer ${w + 1}, call ${i}`);
        busy += 1;
      } else if (name === 'cache_transaction') {
        assert.equal(answer.ok, STORED);
        stored.add(args.tx.tx_hash);
      } else {
        assertListing(answer.ok, `writer ${w + 1}, listing at call ${i}`);
      }
    });
  });

  const [final] = runHost(home, [['get_cached_transactions', {}]]);
  assertListing(final.ok, 'final listing');
  assert.deepEqual(new Set(final.ok.map((row) => row.tx_hash)), stored);
  console.log(`cache contention: ${stored.size} stored, ${busy} busy answers`);
});
