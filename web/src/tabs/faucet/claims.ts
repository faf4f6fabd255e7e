// The two claims the faucet tab sends: the gas drip to the faucet service and
// the allocation claim to the API gateway. Both services do the on-chain work
// themselves; the page only reports what they answer.
import type { StatusLevel } from '../../pageTypes';
import { errorMessage } from '../../chain/errors';
import { isSuccessStatus, replyText } from './replies';

export type ServiceReply =
  | { kind: 'accepted'; body: unknown }
  | { kind: 'refused'; body: unknown }
  // no answer, or an answer whose body is not JSON, whatever its status
  | { kind: 'unreachable'; message: string };

export type StatusText = [level: StatusLevel, zh: string, en: string];

export interface ClaimHosts {
  faucetHost: string;
  apiHost: string;
  fetchImpl?: typeof fetch;
}

export function profileHosts(): ClaimHosts {
  return { faucetHost: __KORVEL_PROFILE__.faucetHost, apiHost: __KORVEL_PROFILE__.apiHost };
}

async function postJson(url: string, payload: object, fetchImpl: typeof fetch): Promise<ServiceReply> {
  try {
    const response = await fetchImpl(url, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(payload),
    });
    const body: unknown = JSON.parse(await response.text());
    return isSuccessStatus(response.status) ? { kind: 'accepted', body } : { kind: 'refused', body };
  } catch (error) {
    return { kind: 'unreachable', message: errorMessage(error) };
  }
}

export function requestGasClaim(address: string, hosts: ClaimHosts): Promise<ServiceReply> {
  return postJson(`${hosts.faucetHost}/api/claim`, { address }, hosts.fetchImpl ?? fetch);
}

export function requestAllocationClaim(
  address: string,
  email: string,
  orderId: string,
  hosts: ClaimHosts,
): Promise<ServiceReply> {
  return postJson(
    `${hosts.apiHost}/api/claims`,
    { address, email: email.trim(), orderId: orderId.trim() },
    hosts.fetchImpl ?? fetch,
  );
}

export function gasClaimMessage(reply: ServiceReply): StatusText {
  switch (reply.kind) {
    case 'accepted': {
      const txHash = replyText(reply.body, 'txHash') ?? '';
      return ['success', `成功领取 10 KVL Gas 币！TX: ${txHash}`, `10 KVL Gas claimed successfully! TX: ${txHash}`];
    }
    case 'refused': {
      const error = replyText(reply.body, 'error');
      return ['error', `申领失败: ${error || '未知服务器错误'}`, `Claim failed: ${error || 'Unknown server error'}`];
    }
    case 'unreachable':
      return ['error', `Faucet 接口请求失败: ${reply.message}`, `Faucet request failed: ${reply.message}`];
  }
}

export function allocationClaimMessage(reply: ServiceReply): StatusText {
  switch (reply.kind) {
    case 'accepted':
      return [
        'success',
        '空投认领成功！系统正在分发代币，请稍后刷新。',
        'Airdrop claimed successfully! Distributing tokens, please refresh.',
      ];
    case 'refused': {
      const error = replyText(reply.body, 'error');
      return [
        'error',
        `兑付核对失败: ${error || '未找到有效申购额度'}`,
        `Claim verification failed: ${error || 'No valid balance found'}`,
      ];
    }
    case 'unreachable':
      return ['error', `兑付接口请求失败: ${reply.message}`, `Claim request failed: ${reply.message}`];
  }
}
