// What the first screen (the onboarding card or the unlock form) does not
// need: the chain library and everything built on it, the main screen with
// its tabs, and the update check. The first screen paints from React and its
// own small code; these parts are fetched right after that first paint, in
// the background, so that they are ready before the user can act. Each loader
// is also the way to wait for its part, should the user be faster.

// One fetch per part, shared by every caller; a failed fetch is tried again
// by the next call instead of failing for good.
function loadOnce<T>(load: () => Promise<T>): () => Promise<T> {
  let pending: Promise<T> | null = null;
  return () => {
    pending ??= load().catch((error: unknown) => {
      pending = null;
      throw error;
    });
    return pending;
  };
}

// Key derivation from the secret text (the chain library with it).
export const loadKeys = loadOnce(() => import('./onboarding/derive'));
// The balance sync and the faucet's claim status, run when a wallet opens.
export const loadAccountSync = loadOnce(() => import('./chain/accountSync'));
// The main screen: frame, header, dashboard, feature tabs, update dialog.
export const loadMainScreen = loadOnce(() => import('./shell/MainScreen'));
// The release manifest reader.
export const loadUpdateCheck = loadOnce(() => import('./update/manifest'));

// Runs `work` once the browser has painted the frame being prepared now: the
// animation frame callback runs just before that paint, a task queued from it
// just after.
export function afterNextPaint(work: () => void): void {
  requestAnimationFrame(() => setTimeout(work, 0));
}

// Starts fetching every part at once; failures surface where a part is used.
export function preloadAllParts(): void {
  for (const load of [loadKeys, loadAccountSync, loadMainScreen, loadUpdateCheck]) {
    load().catch((error: unknown) => console.warn('Page part failed to load:', error));
  }
}
