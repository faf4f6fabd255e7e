// The faucet tab's exchanges with the devnet's faucet service and gateway.
import { Wallet } from 'ethers';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { importDevnet, onDevnet, type Devnet } from '../devnetTesting';
import { allocationClaimMessage, gasClaimMessage, profileHosts, requestAllocationClaim, requestGasClaim } from './claims';
import { loadClaimStatus } from './claimStatus';

describe.runIf(onDevnet)('faucet on the devnet', { timeout: 60_000 }, () => {
  let devnet: Devnet;
  beforeAll(async () => {
    devnet = await importDevnet();
    devnet.state();
  });
  afterEach(async () => {
    await devnet.resetServices();
  });

  async function claimedFlag(address: string, start: boolean): Promise<boolean> {
    let claimed = start;
    await loadClaimStatus(address, (value) => (claimed = value));
    return claimed;
  }

  it('drips once, after which the service reports the address as claimed and refuses again', async () => {
    const address = Wallet.createRandom().address;
    expect(await claimedFlag(address, true)).toBe(false);

    const [level, , en] = gasClaimMessage(await requestGasClaim(address, profileHosts()));
    expect(level).toBe('success');
    expect(en).toMatch(/^10 KVL Gas claimed successfully! TX: 0x[0-9a-f]{64}$/);
    expect(await claimedFlag(address, false)).toBe(true);

    const again = gasClaimMessage(await requestGasClaim(address, profileHosts()));
    expect(again[0]).toBe('error');
    expect(again[2]).toMatch(/^Claim failed: .+/);
  });

  it('keeps the claimed flag when the faucet service is down', async () => {
    await devnet.setHostMode('faucet', 'down');
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(await claimedFlag(Wallet.createRandom().address, true)).toBe(true);
    const [level, zh] = gasClaimMessage(await requestGasClaim(Wallet.createRandom().address, profileHosts()));
    expect(level).toBe('error');
    expect(zh.startsWith('Faucet 接口请求失败: ')).toBe(true);
    warn.mockRestore();
  });

  it('pays a seeded allocation once and refuses an unknown one with the gateway text', async () => {
    const address = Wallet.createRandom().address;
    const allocation = devnet.seedData.ALLOCATIONS[2];
    const paid = allocationClaimMessage(await requestAllocationClaim(address, ` ${allocation.email} `, allocation.orderId, profileHosts()));
    expect(paid[0]).toBe('success');

    const unknown = allocationClaimMessage(await requestAllocationClaim(address, 'nobody@korvel.test', '', profileHosts()));
    expect(unknown[0]).toBe('error');
    expect(unknown[2]).toMatch(/^Claim verification failed: .+/);
    expect(unknown[2]).not.toContain('No valid balance found');
  });
});
