import { describe, expect, it } from 'vitest';
import { bridgePlan, burnFromMirror, isBridgeDirection, lockToMirror } from './directions';

const profile = __KORVEL_PROFILE__;

describe('bridge directions', () => {
  it.each([
    ['l1-to-bsc', profile.rpcPrimary, lockToMirror, 'L1 lock transaction confirmed! Relay bridge is minting tokens on BSC...'],
    ['bsc-to-l1', profile.bscRpc, burnFromMirror, 'BSC burn transaction confirmed! Relay bridge is releasing tokens on L1...'],
  ] as const)('%s signs on %s', (direction, endpoint, send, successEn) => {
    const plan = bridgePlan(direction);
    const client = plan.connect();
    try {
      expect(client._getConnection().url).toBe(endpoint);
    } finally {
      client.destroy();
    }
    expect(plan.send).toBe(send);
    expect(plan.success[1]).toBe(successEn);
  });

  it.each([
    ['l1-to-bsc', true],
    ['bsc-to-l1', true],
    ['L1-TO-BSC', false],
    ['', false],
  ])('%j is a direction: %s', (value, expected) => {
    expect(isBridgeDirection(value)).toBe(expected);
  });
});
