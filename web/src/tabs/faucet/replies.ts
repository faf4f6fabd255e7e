// Reading the faucet service's and the API gateway's JSON replies. Both reply
// with small objects whose members are all optional.

// Whether a claim-status reply's `claimed` member says the address has
// claimed: true, a non-zero number, a non-empty text, an object or a list do;
// false, 0, an empty text, null or no member at all do not.
export function isClaimed(value: unknown): boolean {
  return Boolean(value);
}

// One member of a parsed reply, as it was sent; undefined when the reply is
// not an object.
export function replyMember(body: unknown, name: string): unknown {
  if (typeof body !== 'object' || body === null || Array.isArray(body)) return undefined;
  return (body as Record<string, unknown>)[name];
}

// A member shown in a message: absent when missing or null, other types as
// their JSON text.
export function replyText(body: unknown, name: string): string | undefined {
  const value = replyMember(body, name);
  if (value === undefined || value === null) return undefined;
  return typeof value === 'string' ? value : JSON.stringify(value);
}

export function isSuccessStatus(status: number): boolean {
  return status >= 200 && status <= 299;
}

// The allocation claim needs an e-mail; its form is the gateway's business.
export function hasEmail(text: string): boolean {
  return text.trim() !== '';
}
