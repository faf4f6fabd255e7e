// The wallet once open, in the real window against the devnet: the memory of
// all its processes after unlocking the devnet's test phrase and the first
// balance sync, against the bare web view in the same run (the cold start's
// probe, bench/baseline), and the CPU all its processes use over 10 s at rest
// on the dashboard, in percent of one core. Every start is a first start of
// a fresh HOME holding the same keystore.
import { spawnSync } from 'node:child_process';
import { rmSync } from 'node:fs';
import { join } from 'node:path';
import { BUILD_DIR, launchApp, makeHome, sleep, waitFor } from '../../tests/e2e/harness.mjs';
import { copyHome, homeWithHistory } from '../../tests/e2e/history.mjs';
import { CLOCK_TICKS_PER_SECOND, appPidForHome, describeMemory, median, treeCpuTicks, treePssKib } from './processes.mjs';

const ROUNDS = Number(process.env.ROUNDS ?? 3);
const SETTLE_MS = Number(process.env.SETTLE_MS ?? 2000);
const REST_MS = 10_000;
const SYNCED = '余额与链上状态同步完成';

// The bare web view's PSS (KiB), measured as the cold start measures it.
function barePssKib() {
  const home = makeHome();
  try {
    const probe = spawnSync(
      join(BUILD_DIR, 'bench/render_probe'),
      ['--settle', String(SETTLE_MS), '--', join(BUILD_DIR, 'bench/bare_webview')],
      { env: { ...process.env, HOME: home }, encoding: 'utf8' },
    );
    const kib = /^pss_kib (\d+)$/m.exec(probe.stdout)?.[1];
    if (probe.status !== 0 || kib === undefined) throw new Error(`render_probe: ${probe.stderr}`);
    return Number(kib);
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
}

// One start: unlock, wait for the first sync, settle, read the memory, then
// leave it alone and count its CPU time.
async function measureWallet(template, password) {
  const home = copyHome(template);
  const app = await launchApp({ home });
  try {
    const { session } = app;
    await waitFor(() => session.execute('return !!document.querySelector("[data-testid=unlock-button]")'), { what: 'the unlock form' });
    await session.executeAsync(
      `const [password, done] = arguments;
       const input = document.querySelector('[data-testid=password-input]');
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, password);
       input.dispatchEvent(new Event('input', { bubbles: true }));
       setTimeout(() => { document.querySelector('[data-testid=unlock-button]').click(); done(); }, 50);`,
      [password],
    );
    await waitFor(async () => (await session.execute('const e = document.querySelector("[data-testid=status-line]"); return e && e.textContent')) === SYNCED, {
      what: 'the first sync',
      timeout: 60000,
    });
    await sleep(SETTLE_MS);
    const pid = appPidForHome(home);
    const pssKib = treePssKib(pid);
    const memory = describeMemory(pid);
    const before = treeCpuTicks(pid);
    const start = Date.now();
    await sleep(REST_MS);
    const cpuPercent = ((treeCpuTicks(pid) - before) / CLOCK_TICKS_PER_SECOND / ((Date.now() - start) / 1000)) * 100;
    return { pssKib, memory, cpuPercent };
  } finally {
    await app.close();
  }
}

const { home: template, password } = homeWithHistory(0);
const wallet = [];
const bare = [];
try {
  for (let round = 0; round < ROUNDS; round += 1) {
    // Alternate which goes first, so drift in the machine's load falls on both.
    for (const which of round % 2 === 0 ? ['wallet', 'bare'] : ['bare', 'wallet']) {
      if (which === 'bare') {
        bare.push(barePssKib());
        console.error(`# round ${round + 1} bare web view: ${(bare.at(-1) / 1024).toFixed(0)} MiB`);
      } else {
        wallet.push(await measureWallet(template, password));
        const last = wallet.at(-1);
        console.error(`# round ${round + 1} wallet: ${(last.pssKib / 1024).toFixed(0)} MiB after unlock and sync, ${last.cpuPercent.toFixed(2)} % of a core at rest`);
      }
    }
  }
} finally {
  rmSync(template, { recursive: true, force: true });
}

const walletKib = median(wallet.map((result) => result.pssKib));
const bareKib = median(bare);
const cpu = median(wallet.map((result) => result.cpuPercent));
console.log(`# memory after unlock and the first sync (PSS, all processes): wallet ${(walletKib / 1024).toFixed(0)} MiB, bare web view ${(bareKib / 1024).toFixed(0)} MiB (medians of ${ROUNDS})`);
console.log('# where the wallet memory lay in the last round:');
for (const line of wallet.at(-1).memory) console.log(`#   ${line}`);
console.log(`# at rest on the dashboard for ${REST_MS / 1000} s: ${cpu.toFixed(2)} % of one core, all the wallet's processes (median of ${ROUNDS})`);
console.log(`ratio memory_pss_unlocked ${(walletKib / bareKib).toFixed(2)} target 1.30`);
console.log(`ratio idle_cpu_dashboard ${cpu.toFixed(2)} target 2`);
