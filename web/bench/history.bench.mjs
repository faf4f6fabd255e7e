// The dashboard's history with 20,000 cached transfers against none, in the
// real window against the devnet: from the press of the unlock button until
// the history shows its rows (after the first balance sync), and the web
// process's memory once they show. Transfers are written through
// korvel-hostctl, as the host stores them; every start is a first start of a
// fresh HOME holding the same keystore and cache.
import { rmSync } from 'node:fs';
import { launchApp, waitFor } from '../../tests/e2e/harness.mjs';
import { copyHome, homeWithHistory } from '../../tests/e2e/history.mjs';
import { appPidForHome, describeMemory, median, processName, processTree, pssKib } from './processes.mjs';

const ROUNDS = Number(process.env.ROUNDS ?? 3);
const ROWS = Number(process.env.HISTORY_ROWS ?? 20_000);
const SETTLE_MS = Number(process.env.SETTLE_MS ?? 2000);
const SYNCED = '余额与链上状态同步完成';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

console.error(`# writing ${ROWS} transfers through korvel-hostctl...`);
const prepared = new Map([
  [0, homeWithHistory(0)],
  [ROWS, homeWithHistory(ROWS)],
]);

// One start: unlock, time to the rows, then the web process's PSS.
async function measure(rows) {
  const { home: template, password } = prepared.get(rows);
  const home = copyHome(template);
  const app = await launchApp({ home });
  try {
    const { session } = app;
    await waitFor(() => session.execute('return !!document.querySelector("[data-testid=unlock-button]")'), { what: 'the unlock form' });
    const unlockToRows = await session.executeAsync(
      `const [password, synced, withRows, done] = arguments;
       const input = document.querySelector('[data-testid=password-input]');
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, password);
       input.dispatchEvent(new Event('input', { bubbles: true }));
       // The sync posts its message in the same update that hands the page
       // the history, so with no rows the message alone marks the end.
       const shown = () => {
         const status = document.querySelector('[data-testid=status-line]');
         if (!status || status.textContent !== synced) return false;
         return !withRows || !!document.querySelector('[data-testid=history-table] tbody tr[data-tx-hash]');
       };
       setTimeout(() => {
         let t0 = 0;
         const observer = new MutationObserver(() => {
           if (!shown()) return;
           observer.disconnect();
           done(performance.now() - t0);
         });
         observer.observe(document.body, { subtree: true, childList: true, characterData: true });
         t0 = performance.now();
         document.querySelector('[data-testid=unlock-button]').click();
       }, 50);`,
      [password, SYNCED, rows > 0],
    );
    await sleep(SETTLE_MS);
    const web = processTree(appPidForHome(home)).find((pid) => processName(pid).startsWith('WebKitWebProc'));
    const webKib = pssKib(web);
    const memory = describeMemory(appPidForHome(home));
    // The language switch redraws the whole page, the history included.
    const languageSwitch = await session.executeAsync(`const done = arguments[0];
      const button = document.querySelector('[data-testid=lang-switch]');
      const t0 = performance.now();
      button.click();
      requestAnimationFrame(() => done(performance.now() - t0));`);
    return { unlockToRows, webKib, memory, languageSwitch };
  } finally {
    await app.close();
  }
}

const results = new Map([
  [0, []],
  [ROWS, []],
]);
try {
  for (let round = 0; round < ROUNDS; round += 1) {
    // Alternate which size goes first, so drift in the machine's load falls on both.
    for (const rows of round % 2 === 0 ? [0, ROWS] : [ROWS, 0]) {
      const result = await measure(rows);
      results.get(rows).push(result);
      console.error(
        `# round ${round + 1}, ${rows} rows: rows shown ${result.unlockToRows.toFixed(0)} ms after the unlock press, ` +
          `web process ${(result.webKib / 1024).toFixed(0)} MiB, language switch ${result.languageSwitch.toFixed(0)} ms`,
      );
    }
  }
} finally {
  for (const { home } of prepared.values()) rmSync(home, { recursive: true, force: true });
}

const summary = (rows, key) => median(results.get(rows).map((result) => result[key]));
const [none, many] = [0, ROWS];
console.log(
  `# unlock press to rows shown: ${summary(many, 'unlockToRows').toFixed(0)} ms with ${ROWS} rows, ` +
    `${summary(none, 'unlockToRows').toFixed(0)} ms with none (medians of ${ROUNDS})`,
);
console.log(
  `# web process PSS once they show: ${(summary(many, 'webKib') / 1024).toFixed(1)} MiB with ${ROWS} rows, ` +
    `${(summary(none, 'webKib') / 1024).toFixed(1)} MiB with none`,
);
console.log(
  `# language switch: ${summary(many, 'languageSwitch').toFixed(0)} ms with ${ROWS} rows, ${summary(none, 'languageSwitch').toFixed(0)} ms with none`,
);
console.log(`# memory with ${ROWS} rows, last round:`);
for (const line of results.get(many).at(-1).memory) console.log(`#   ${line}`);
console.log(`ratio history_20k_unlock_to_rows ${(summary(many, 'unlockToRows') / summary(none, 'unlockToRows')).toFixed(2)} target 1.5`);
console.log(`ratio history_20k_memory ${(summary(many, 'webKib') / summary(none, 'webKib')).toFixed(2)} target 1.2`);
