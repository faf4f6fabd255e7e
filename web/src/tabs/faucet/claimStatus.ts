import { isClaimed, isSuccessStatus, replyMember } from './replies';

export interface FaucetServiceOptions {
  faucetHost?: string;
  fetchImpl?: typeof fetch;
}

// Asks the faucet service whether `address` has claimed its gas and updates
// the claimed flag. Never fails and posts no message.
export async function loadClaimStatus(
  address: string,
  setClaimed: (claimed: boolean) => void,
  options: FaucetServiceOptions = {},
): Promise<void> {
  if (address === '') return;
  const faucetHost = options.faucetHost ?? __KORVEL_PROFILE__.faucetHost;
  const fetchImpl = options.fetchImpl ?? fetch;
  try {
    const response = await fetchImpl(`${faucetHost}/api/claim-status?address=${address}`);
    if (!isSuccessStatus(response.status)) return;
    const body: unknown = JSON.parse(await response.text());
    setClaimed(isClaimed(replyMember(body, 'claimed')));
  } catch (error) {
    console.warn('Failed to fetch Faucet status:', error);
  }
}

