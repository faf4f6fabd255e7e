// Placeholder with the final interface; the faucet module replaces it.
// Asks the faucet service whether `address` has claimed its gas and updates
// the claimed flag. Never fails and posts no message.
export async function loadClaimStatus(_address: string, _setClaimed: (claimed: boolean) => void): Promise<void> {}
