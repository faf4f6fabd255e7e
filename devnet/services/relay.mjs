#!/usr/bin/env node
// Completes bridge transfers the way the production relay does: every lock on
// the main chain is minted as mirror tokens on the second chain, and every
// burn there is released as KVL on the main chain. Each lock and burn carries
// a number that the receiving bridge pays only once, so scanning a range
// twice, or restarting, pays nothing twice. It also keeps both chains making
// blocks while nobody sends anything (see heartbeat).
import { Contract, Interface } from 'ethers';
import { chainProvider, roleAccount, waitForReceipt } from '../lib/chain.mjs';
import { readProfile } from '../lib/deploy.mjs';

const POLL_MS = 150;
const HEARTBEAT_MS = 2000;

const BRIDGE_EVENTS = new Interface([
  'event Locked(uint256 indexed lockId, address indexed account, uint256 amount)',
  'event Burned(uint256 indexed burnId, address indexed account, uint256 amount)',
  'function mintFromLock(uint256 lockId, address account, uint256 amount)',
  'function minted(uint256 lockId) view returns (bool)',
  'function release(uint256 burnId, address account, uint256 amount)',
  'function released(uint256 burnId) view returns (bool)',
]);

const profile = readProfile();
const main = chainProvider('main');
const bsc = chainProvider('bsc');
const mainBridge = new Contract(profile.contracts.BSC_BRIDGE, BRIDGE_EVENTS, roleAccount('relay', main));
const mirrorBridge = new Contract(profile.contracts.BSC_MIRROR_BRIDGE, BRIDGE_EVENTS, roleAccount('relay', bsc));

const log = (line) => console.log(`${new Date().toISOString()} ${line}`);

/**
 * Follows one event of one chain. The cursor remembers the last scanned block
 * and its hash: when the chain goes back (a test reverts to a snapshot) the
 * hash no longer matches, and the whole chain is scanned again.
 */
function follower({ name, provider, source, eventName, isDone, complete }) {
  let cursor = null; // { number, hash }
  const topic = BRIDGE_EVENTS.getEvent(eventName).topicHash;
  return async function poll() {
    const latest = await provider.getBlock('latest');
    if (!latest) return;
    if (cursor) {
      const seen = cursor.number <= latest.number ? await provider.getBlock(cursor.number) : null;
      if (!seen || seen.hash !== cursor.hash) {
        log(`${name}: chain went back below block ${cursor.number}; scanning again from the start`);
        cursor = null;
      }
    }
    const from = cursor ? cursor.number + 1 : 0;
    if (from <= latest.number) {
      const logs = await provider.getLogs({ address: await source.getAddress(), topics: [topic], fromBlock: from, toBlock: latest.number });
      for (const entry of logs) {
        const event = BRIDGE_EVENTS.parseLog(entry);
        const [id, account, amount] = event.args;
        if (await isDone(id)) continue;
        const tx = await complete(id, account, amount);
        await waitForReceipt(tx.provider, tx.hash);
        log(`${name}: ${eventName} #${id} of ${amount} for ${account} completed in ${tx.hash}`);
      }
    }
    cursor = { number: latest.number, hash: latest.hash };
  };
}

const followers = [
  follower({
    name: 'lock->mint',
    provider: main,
    source: mainBridge,
    eventName: 'Locked',
    isDone: (id) => mirrorBridge.minted(id),
    complete: (id, account, amount) => mirrorBridge.mintFromLock(id, account, amount),
  }),
  follower({
    name: 'burn->release',
    provider: bsc,
    source: mirrorBridge,
    eventName: 'Burned',
    isDone: (id) => mainBridge.released(id),
    complete: (id, account, amount) => mainBridge.release(id, account, amount),
  }),
];

/**
 * A live chain makes blocks whether or not anyone sends a transaction; these
 * nodes make one per transaction only. Clients that wait for "the next block"
 * to look for their receipt (ethers does) would then wait for ever when their
 * transaction's block came just before they started listening. An empty block
 * after a quiet spell keeps such waits short, as on a real chain.
 */
function heartbeat(provider) {
  let lastNumber = -1;
  let lastChange = Date.now();
  return async function beat() {
    const number = await provider.getBlockNumber();
    if (number !== lastNumber) {
      lastNumber = number;
      lastChange = Date.now();
    } else if (Date.now() - lastChange >= HEARTBEAT_MS) {
      await provider.send('evm_mine', []);
      lastChange = Date.now();
    }
  };
}

const heartbeats = [heartbeat(main), heartbeat(bsc)];

let stopping = false;
for (const signal of ['SIGTERM', 'SIGINT']) process.on(signal, () => (stopping = true));

log('relay started');
while (!stopping) {
  for (const poll of [...followers, ...heartbeats]) {
    try {
      await poll();
    } catch (error) {
      // A node restarting or a revert racing a send: try again next round.
      log(`relay round failed: ${error.shortMessage ?? error.message}`);
    }
  }
  await new Promise((resolve) => setTimeout(resolve, POLL_MS));
}
log('relay stopped');
process.exit(0);
