export * from './contracts';
export * from './amounts';
export * from './allowance';
