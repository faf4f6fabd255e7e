// Drives build's korvel-hostctl for the scripted suites: one whole session
// per call, the calls as JSON lines on standard input, the answers back in
// call order.
import { spawnSync } from 'node:child_process';
import { join, resolve } from 'node:path';

const buildDir = process.env.KORVEL_BUILD_DIR ?? resolve('build');
export const hostctl = join(buildDir, 'korvel-hostctl');

export const callLines = (calls) => calls.map((call) => JSON.stringify(call)).join('\n') + '\n';

// Answers in call order; diagnostic lines (not JSON objects) are left out.
export function answersOf(stdout) {
  return stdout.split('\n').filter((line) => line.startsWith('{')).map((line) => JSON.parse(line));
}

// A whole session with HOME set to `home`: its answers and, apart, the
// diagnostic lines it wrote. `wrapper` runs hostctl through another program
// (a shell that sets a resource limit first). Throws when hostctl fails.
export function hostSession(home, calls, { wrapper = [], cwd } = {}) {
  const [program, ...args] = [...wrapper, hostctl];
  const run = spawnSync(program, args, { input: callLines(calls), cwd, env: { ...process.env, HOME: home }, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`hostctl ended with ${run.status ?? run.signal}: ${run.stderr}`);
  const lines = run.stdout.split('\n').filter((line) => line !== '');
  return { answers: answersOf(run.stdout), diagnostics: lines.filter((line) => !line.startsWith('{')) };
}

// A whole session: the answers, in order.
export function runHost(home, calls, options = {}) {
  return hostSession(home, calls, options).answers;
}
