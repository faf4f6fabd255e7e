// The header's form of the active address: first 10 characters, "...", and
// everything from index 34 on.
export function headerAddress(address: string): string {
  return address ? address.slice(0, 10) + '...' + address.slice(34) : 'Not derived';
}
