// The page's one way into the host. Resolves with the command's JSON answer,
// rejects with the command's error text (a string, not an Error).
export function invokeHost<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const host = window.korvelHost;
  if (!host) return Promise.reject('host bridge unavailable');
  return host.invoke(command, args) as Promise<T>;
}
