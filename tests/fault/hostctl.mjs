// Drives build's korvel-hostctl for the fault tests: whole sessions, sessions
// killed at a chosen moment, and sessions under a resource limit.
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync, watch } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { answersOf, callLines, hostctl, runHost } from '../support/hostctl.mjs';

export { answersOf, hostctl, runHost };

export function scratch(prefix) {
  const dir = mkdtempSync(join(tmpdir(), `korvel-${prefix}-`));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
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

// Starts a session and kills it with SIGKILL the moment an entry whose name
// starts with `prefix` appears in `dir` (the temporary file of a whole-file
// replacement), so that the kill lands while that file is being written; a
// session that writes none ends on its own. Resolves once it is gone.
export function runKilledOnCreate(home, calls, dir, prefix) {
  return new Promise((done, failed) => {
    const child = spawn(hostctl, [], { env: { ...process.env, HOME: home }, stdio: ['pipe', 'ignore', 'ignore'] });
    const watcher = watch(dir, (event, file) => {
      if (file?.startsWith(prefix)) child.kill('SIGKILL');
    });
    child.on('error', (error) => {
      watcher.close();
      failed(error);
    });
    child.stdin.on('error', () => {});
    child.stdin.end(callLines(calls));
    child.on('exit', () => {
      watcher.close();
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
