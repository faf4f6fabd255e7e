// What opening a wallet starts besides the derivation, gathered in one part of
// the page that loads after the first screen (it needs the chain library).
export { syncBalances } from './balances';
export { loadClaimStatus } from '../tabs/faucet/claimStatus';
