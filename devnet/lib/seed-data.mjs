// What the devnet holds after `up`. The README describes the same data for
// people; tests read it from here.
import { serviceUrl } from './config.mjs';

export const FAUCET_DRIP_ETHER = '10';

/** Token allocations that the API gateway pays out, in whole KVL. */
export const ALLOCATIONS = Object.freeze([
  { email: 'demo@korvel.test', orderId: 'ORD-1001', amount: '1500' },
  { email: 'demo@korvel.test', orderId: 'ORD-1002', amount: '250' },
  { email: 'backer@korvel.test', orderId: 'ORD-2001', amount: '5000' },
  // redeemed by holderB during the seed, so its claim is refused
  { email: 'redeemed@korvel.test', orderId: 'ORD-3001', amount: '100' },
]);

/** The manifest both update hosts serve until a test sets another. */
export function defaultManifest() {
  const web = serviceUrl('web');
  return {
    version: '1.5.0',
    pub_date: '2026-12-01T08:00:00Z',
    notes: [
      '本地开发网络发布：用于演示更新检测流程',
      'Local devnet release used to demonstrate the update check',
    ],
    platforms: {
      'windows-x86_64': { url: `${web}/download/desktop/KORVEL_Wallet_Setup_1.5.0.exe` },
      'linux-x86_64': { url: `${web}/download/desktop/korvel-desktop-wallet_1.5.0_amd64.deb` },
    },
    mandatory: false,
  };
}

/** KVL (whole tokens) handed out by the deployer at the start of the history. */
export const KVL_DISTRIBUTION = Object.freeze({
  user: '25000',
  holderA: '40000',
  holderB: '9000',
  holderC: '400',
  treasury: '1000000',
});
export const STAKING_REWARD_RESERVE = '2000000';

/**
 * Music rights in mint order (token id = index). `burnedBy` marks a token that
 * its owner burns later, so ownerOf(2) and getRight(2) revert.
 */
export const MUSIC_RIGHTS = Object.freeze([
  { owner: 'user', beatTitle: 'Midnight Circuit', style: 'Synthwave', price: '120', creator: 'holderA', isExclusive: true },
  { owner: 'holderA', beatTitle: 'Jade Rain', style: 'Lo-fi', price: '45', creator: 'holderA', isExclusive: false },
  { owner: 'holderB', beatTitle: 'Silk Road Drill', style: 'Drill', price: '80', creator: 'holderB', isExclusive: false, burned: true },
  { owner: 'user', beatTitle: 'Neon Dynasty', style: 'Trap', price: '300', creator: 'holderC', isExclusive: true },
  { owner: 'holderC', beatTitle: 'Harbour Lights', style: 'Ambient', price: '25', creator: 'holderC', isExclusive: false },
  { owner: 'user', beatTitle: 'Quantum Erhu', style: 'Fusion', price: '88.8', creator: 'deployer', isExclusive: false },
  { owner: 'holderB', beatTitle: 'Typhoon Bounce', style: 'Afrobeats', price: '60', creator: 'holderB', isExclusive: true },
]);

/** The user's positions as getStakes lists them after the seed. */
export const USER_STAKES = Object.freeze([
  { amount: '1000', lockDays: 30, apr: 800 }, // lock ended: can be unstaked
  { amount: '2000', lockDays: 90, apr: 1500 }, // still locked
  { amount: '5000', lockDays: 180, apr: 2500 },
  { amount: '800', lockDays: 365, apr: 4000 },
]);

/** Proposals by id (from 1) with the status each shows after the seed. */
export const PROPOSALS = Object.freeze([
  { id: 1, status: 1, quadraticVoting: false, title: 'Fund the KORVEL artist grant pool' },
  { id: 2, status: 2, quadraticVoting: false, title: 'Raise the bridge fee to 0.5%' },
  { id: 3, status: 3, quadraticVoting: true, title: 'Add a 730-day staking tier' },
  { id: 4, status: 4, quadraticVoting: false, title: 'Move the music catalogue to a new storage network' },
  { id: 5, status: 0, quadraticVoting: true, title: 'Choose the next featured genre' },
  { id: 6, status: 0, quadraticVoting: false, title: 'List mKVL on a second exchange' },
]);

/** A plain KVL payment another holder made to the user, for the received-transfers list. */
export const USER_INCOMING = Object.freeze({ from: 'holderA', amount: '120', daysAgo: 4 });

/** Bridge transfers of the user during the seed: 300 KVL over, 40 mKVL back. */
export const USER_BRIDGE = Object.freeze({ locked: '300', burned: '40' });
