// Drives build's korvel-hostctl for the fault tests: whole sessions, sessions
// killed at a chosen moment, and sessions under a resource limit.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const buildDir = process.env.KORVEL_BUILD_DIR ?? resolve('build');
export const hostctl = join(buildDir, 'korvel-hostctl');

export function scratch(prefix) {
  const dir = mkdtempSync(join(tmpdir(), `korvel-${prefix}-`));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

const callLines = (calls) => calls.map((call) => JSON.stringify(call)).join('\n') + '\n';

// Answers in call order; diagnostic lines (not JSON objects) are left out.
export function answersOf(stdout) {
  return stdout.split('\n').filter((line) => line.startsWith('{')).map((line) => JSON.parse(line));
}

// A whole session: the answers, in order. `wrapper` runs hostctl through
// another program (a shell that sets a resource limit first).
export function runHost(home, calls, { wrapper = [] } = {}) {
  const [program, ...args] = [...wrapper, hostctl];
  const run = spawnSync(program, args, { input: callLines(calls), env: { ...process.env, HOME: home }, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`hostctl ended with ${run.status ?? run.signal}: ${run.stderr}`);
  return answersOf(run.stdout);
}

// Starts a session, kills it with SIGKILL after `delayMs` (it may have ended
// by then), and resolves once it is gone.
export function runKilledAfter(home, calls, delayMs) {
  return new Promise((done, failed) => {
    const child = spawn(hostctl, [], { env: { ...process.env, HOME: home }, stdio: ['pipe', 'ignore', 'ignore'] });
    child.on('error', failed);
    child.stdin.on('error', () => {});  // killed before it read everything
    child.stdin.end(callLines(calls));
    const timer = setTimeout(() => child.kill('SIGKILL'), delayMs);
    child.on('exit', () => {
      clearTimeout(timer);
      done();
    });
  });
}

// Wall time of a whole session, the median of a few runs.
export function sessionMillis(home, calls, runs = 3) {
  const times = [];
  for (let i = 0; i < runs; i += 1) {
    const start = process.hrtime.bigint();
    runHost(home, calls);
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return times.sort((a, b) => a - b)[Math.floor(runs / 2)];
}

// Temporary files that a whole-file replacement of `name` leaves in `dir`.
export const temporariesOf = (dir, name) => readdirSync(dir).filter((entry) => entry.startsWith(`.${name}.tmp-`));
