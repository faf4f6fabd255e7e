// Amber warnings under the recipient field, updated while the user types.
// They never stop the send button.
import { useEffect, useMemo, useState } from 'react';
import { AlertTriangle } from 'lucide-react';
import { CONTRACTS } from '../catalogue/contracts';
import type { CachedTx, Lang } from '../pageTypes';
import { t } from '../pageTypes';
import type { TransferAsset } from './format';
import { latestOnly } from './latestOnly';
import type { ReceivedTransfer } from './received';
import { hasCode } from './sendChecks';
import { looksLikeAddress, recipientWarnings } from './sendInsights';
import styles from './sendInsights.module.css';

// Typing pauses this long before the recipient is looked up on the chain.
export const CHECK_DELAY_MS = 400;

// Whether the typed address holds code: undefined until the chain answered
// for this very address (and after a failed check, which only the console
// hears of).
function useContractCheck(recipient: string): boolean | undefined {
  const [found, setFound] = useState<{ address: string; isContract: boolean } | null>(null);
  const checks = useMemo(
    () =>
      latestOnly<string, boolean>({
        delayMs: CHECK_DELAY_MS,
        run: (address, signal) => hasCode(address, signal),
        onOutcome: (address, outcome) => {
          if (outcome.ok) setFound({ address, isContract: outcome.value });
          else console.warn('Recipient code check failed:', outcome.error);
        },
      }),
    [],
  );
  // Lower case: the check is about the account, whatever the checksum says.
  const address = looksLikeAddress(recipient) ? recipient.toLowerCase() : '';
  useEffect(() => {
    if (address) checks.request(address);
    else checks.cancel();
  }, [address, checks]);
  useEffect(() => () => checks.cancel(), [checks]);
  return found !== null && found.address === address ? found.isContract : undefined;
}

export interface RecipientWarningsProps {
  lang: Lang;
  recipient: string;
  asset: TransferAsset;
  activeAddress: string;
  cachedTxs: CachedTx[];
  receivedTxs: ReceivedTransfer[];
}

export function RecipientWarnings(props: RecipientWarningsProps) {
  const isContract = useContractCheck(props.recipient);
  const warnings = recipientWarnings({
    recipient: props.recipient,
    asset: props.asset,
    activeAddress: props.activeAddress,
    history: props.cachedTxs,
    receivedFrom: props.receivedTxs.map((tx) => tx.from_address),
    tokenContract: CONTRACTS.KVL_TOKEN,
    isContract,
  });
  if (warnings.length === 0) return null;
  return (
    <div className={styles.notes} data-testid="recipient-warnings">
      {warnings.map((warning) => (
        <div
          key={warning.kind}
          className={`${styles.note} text-amber${warning.kind === 'token-contract' ? ' ' + styles.strong : ''}`}
          data-warning={warning.kind}
        >
          <AlertTriangle size={13} />
          <span>{t(props.lang, warning.zh, warning.en)}</span>
        </div>
      ))}
    </div>
  );
}
