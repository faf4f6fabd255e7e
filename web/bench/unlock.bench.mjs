// Unlock to derived address in the real window: from the press of the unlock
// button (password entered) until the header shows the account, against the
// host's unlock_wallet alone, measured in the same windows. The page's own
// share is the BIP-39 seed, the BIP-32 derivation and the redraw.
import { launchApp, makeHome, invoke, waitFor } from '../../tests/e2e/harness.mjs';

const ROUNDS = Number(process.env.ROUNDS ?? 5);
const PHRASE = 'test test test test test test test test test test test junk';
const PASSWORD = 'bench-password';

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const home = makeHome();
const first = await launchApp({ home, keepHome: true });
const created = await invoke(first.session, 'create_wallet', { mnemonic: PHRASE, password: PASSWORD });
await first.close();
if (!created.ok) throw new Error('create_wallet failed: ' + created.error);

const pageTimes = [];
const hostTimes = [];
let nativeSeed = false;
for (let round = 0; round < ROUNDS; round += 1) {
  const app = await launchApp({ home, keepHome: round < ROUNDS - 1 });
  try {
    await waitFor(() => app.session.execute('return !!document.querySelector("[data-testid=unlock-button]")'), {
      what: 'the unlock form',
    });
    nativeSeed = await app.session.execute('return !!(globalThis.crypto && crypto.subtle)');
    const host = await app.session.executeAsync(
      `const [password, done] = arguments;
       (async () => {
         const times = [];
         for (let i = 0; i < 3; i += 1) {
           const t0 = performance.now();
           await window.korvelHost.invoke('unlock_wallet', { password });
           times.push(performance.now() - t0);
         }
         return times;
       })().then(done, (e) => done({ failed: String(e) }));`,
      [PASSWORD],
    );
    if (!Array.isArray(host)) throw new Error('host unlock failed: ' + host.failed);
    hostTimes.push(...host);
    // Timed from the press of the button to the commit of the address into
    // the page (a mutation observer sees it before the next paint).
    const page = await app.session.executeAsync(
      `const [password, done] = arguments;
       const input = document.querySelector('[data-testid=password-input]');
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, password);
       input.dispatchEvent(new Event('input', { bubbles: true }));
       setTimeout(() => {
         let t0 = 0;
         const observer = new MutationObserver(() => {
           const shown = document.querySelector('[data-testid=active-address]');
           if (shown && shown.textContent.startsWith('0x')) {
             observer.disconnect();
             done(performance.now() - t0);
           }
         });
         observer.observe(document.body, { subtree: true, childList: true, characterData: true });
         t0 = performance.now();
         document.querySelector('[data-testid=unlock-button]').click();
       }, 50);`,
      [PASSWORD],
    );
    pageTimes.push(page);
  } finally {
    await app.close();
  }
}

const pageMs = median(pageTimes);
const hostMs = median(hostTimes);
console.log(`# unlock to derived address: ${pageMs.toFixed(1)} ms (median of ${pageTimes.length}); host unlock_wallet alone: ${hostMs.toFixed(1)} ms (median of ${hostTimes.length}); native seed function: ${nativeSeed}`);
console.log(`ratio page_unlock_to_address_vs_host_unlock ${(pageMs / hostMs).toFixed(2)} target 1.50`);
