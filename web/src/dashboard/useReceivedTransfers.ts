// The received-transfers list lives with the page, like the cached history,
// and is refreshed after every balance sync. Its reader (and the chain
// library with it) loads on first use, so the first screen never waits for it.
import { useCallback, useRef, useState } from 'react';
import type { ReceivedTransfer } from './received';

export interface ReceivedList {
  rows: ReceivedTransfer[];
  // Starts a refresh for `address` without waiting for it. A failure goes to
  // the console and keeps the rows; only the latest refresh writes its rows.
  refresh: (address: string) => void;
}

export function useReceivedTransfers(): ReceivedList {
  const [rows, setRows] = useState<ReceivedTransfer[]>([]);
  const latest = useRef(0);
  const refresh = useCallback((address: string) => {
    if (!address) return;
    latest.current += 1;
    const mine = latest.current;
    import('./received')
      .then(({ loadReceivedTransfers }) => loadReceivedTransfers(address))
      .then(
        (found) => {
          if (mine === latest.current) setRows(found);
        },
        (error) => console.warn('Received transfers query non-fatal warning:', error),
      );
  }, []);
  return { rows, refresh };
}
