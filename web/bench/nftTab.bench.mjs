// The music tab's load with 1,007 tokens minted against the devnet's 7, in the
// real window: from the press on the tab until its load has finished (the
// busy flag is cleared), and the JSON-RPC requests (HTTP exchanges) one load
// sends, counted by the web view's own resource timing. The thousand extra
// tokens belong to another account, so both loads list the same three rights;
// the chain goes back to its seeded state afterwards.
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { rmSync } from 'node:fs';
import { launchApp, press, typeInto, waitFor } from '../../tests/e2e/harness.mjs';
import { homeWithHistory } from '../../tests/e2e/history.mjs';
import * as devnet from '../../devnet/lib/testing.mjs';
import { median } from './processes.mjs';

const ROUNDS = Number(process.env.ROUNDS ?? 5);
const EXTRA_TOKENS = 1000;
const SYNCED = '余额与链上状态同步完成';
const { Contract } = createRequire(join(import.meta.dirname, '../package.json'))('ethers');
const MINT = ['function mint(address to, string beatTitle, string style, uint256 priceKVL, address originalCreator, bool isExclusive) returns (uint256)'];
const rpcPrimary = devnet.profile().rpcPrimary;

// Mints EXTRA_TOKENS to another account, sent back to back with their own
// nonces and gas limits, then waits for the last.
async function mintExtraTokens() {
  const provider = devnet.chainProvider('main');
  try {
    const minter = devnet.roleAccount('deployer', provider);
    const holder = devnet.roleAccount('holderA').address;
    const rights = new Contract(devnet.address('MUSIC_RIGHTS_NFT'), MINT, minter);
    const first = await provider.getTransactionCount(minter.address, 'pending');
    let last;
    for (let i = 0; i < EXTRA_TOKENS; i += 1) {
      last = await rights.mint(holder, `Bench beat ${i}`, 'Bench', 10n ** 18n, holder, false, { nonce: first + i, gasLimit: 400_000 });
    }
    await devnet.confirm(last);
  } finally {
    provider.destroy();
  }
}

// One load: leave the tab, come back, and wait for the load to end.
function loadTab(session) {
  return session.executeAsync(
    `const [rpc, done] = arguments;
     const icon = () => document.querySelector('[data-testid=sync-button] svg');
     const spinning = (classes) => / ?spin-animation/.test(classes ?? '');
     document.querySelector('nav [data-tab=dashboard]').click();
     setTimeout(() => {
       performance.clearResourceTimings();
       let busySeen = false;
       let t0 = 0;
       const observer = new MutationObserver((records) => {
         for (const record of records) if (spinning(record.oldValue) || spinning(record.target.getAttribute('class'))) busySeen = true;
         if (!busySeen || spinning(icon().getAttribute('class'))) return;
         observer.disconnect();
         const ms = performance.now() - t0;
         const requests = performance.getEntriesByType('resource').filter((entry) => entry.name.startsWith(rpc)).length;
         done({ ms, requests });
       });
       observer.observe(icon(), { attributes: true, attributeFilter: ['class'], attributeOldValue: true });
       t0 = performance.now();
       document.querySelector('nav [data-tab=nfts]').click();
     }, 300);`,
    [rpcPrimary],
  );
}

devnet.state();
const { home, password } = homeWithHistory(0);
const app = await launchApp({ home });
const times = { 7: [], [7 + EXTRA_TOKENS]: [] };
const requests = { 7: [], [7 + EXTRA_TOKENS]: [] };
let snap;
try {
  const { session } = app;
  await waitFor(() => session.execute('return !!document.querySelector("[data-testid=unlock-button]")'), { what: 'the unlock form' });
  await typeInto(session, '[data-testid="password-input"]', password);
  await press(session, '[data-testid="unlock-button"]');
  await waitFor(async () => (await session.execute('const e = document.querySelector("[data-testid=status-line]"); return e && e.textContent')) === SYNCED, {
    what: 'the first sync',
    timeout: 60000,
  });
  await session.execute('performance.setResourceTimingBufferSize(100000)');

  const measure = async (minted, rounds) => {
    for (let round = 0; round < rounds; round += 1) {
      const load = await loadTab(session);
      times[minted].push(load.ms);
      requests[minted].push(load.requests);
      console.error(`# ${minted} minted: load ${load.ms.toFixed(0)} ms, ${load.requests} requests`);
    }
  };
  // The seeded catalogue before and after the large one, so that drift in
  // the machine's load falls on both.
  const half = Math.ceil(ROUNDS / 2);
  await measure(7, half);
  snap = await devnet.snapshot();
  console.error(`# minting ${EXTRA_TOKENS} tokens...`);
  await mintExtraTokens();
  await measure(7 + EXTRA_TOKENS, ROUNDS);
  await devnet.restore(snap);
  snap = undefined;
  await measure(7, ROUNDS - half);
} finally {
  if (snap) await devnet.restore(snap);
  await app.close();
  rmSync(home, { recursive: true, force: true });
}

const large = 7 + EXTRA_TOKENS;
console.log(`# music tab load: ${median(times[large]).toFixed(0)} ms with ${large} minted, ${median(times[7]).toFixed(0)} ms with 7 (medians of ${ROUNDS})`);
console.log(`# JSON-RPC requests per load: ${median(requests[large])} with ${large} minted, ${median(requests[7])} with 7`);
console.log(`ratio nft_tab_1007_minted ${(median(times[large]) / median(times[7])).toFixed(2)} target 3`);
