export * from './endpoints';
export * from './clients';
export * from './failover';
export * from './receipts';
export * from './balances';
export * from './errors';
