// The network fee under the send form, estimated as soon as the recipient and
// the amount are ones the send would take: the very request the signer would
// complete, priced at its gas limit times its fee per gas. One estimate at a
// time, after typing pauses; a change of the form drops the one in flight.
import { useEffect, useMemo, useState } from 'react';
import { Fuel } from 'lucide-react';
import type { ActiveWallet, Lang } from '../pageTypes';
import { t } from '../pageTypes';
import type { TransferAsset } from './format';
import { latestOnly } from './latestOnly';
import type { Outcome } from './latestOnly';
import { estimateTransferFee } from './sendChecks';
import type { FeeEstimate } from './sendChecks';
import { feeLineText, isSendableAddress, oneLineReason, sendableUnits } from './sendInsights';
import styles from './sendInsights.module.css';
import type { TransferForm } from './transfer';

export const ESTIMATE_DELAY_MS = 400;

interface EstimateInput {
  key: string;
  form: TransferForm;
  value: bigint;
  wallet: ActiveWallet;
}

export interface FeeLineProps {
  lang: Lang;
  recipient: string;
  amount: string;
  asset: TransferAsset;
  wallet: ActiveWallet | null;
}

export function FeeLine(props: FeeLineProps) {
  const [shown, setShown] = useState<{ key: string; outcome: Outcome<FeeEstimate> } | null>(null);
  const estimates = useMemo(
    () =>
      latestOnly<EstimateInput, FeeEstimate>({
        delayMs: ESTIMATE_DELAY_MS,
        run: (input, signal) => estimateTransferFee(input.form, input.value, input.wallet, signal),
        onOutcome: (input, outcome) => setShown({ key: input.key, outcome }),
      }),
    [],
  );

  const { recipient, amount, asset, wallet } = props;
  const value = sendableUnits(amount);
  const ready = wallet !== null && isSendableAddress(recipient) && value !== null;
  const key = ready ? [wallet.address, asset, recipient, amount].join('|') : '';
  useEffect(() => {
    if (ready) estimates.request({ key, form: { recipient, amount, asset }, value, wallet });
    else estimates.cancel();
    // `key` names every input of the estimate, so it alone decides when to
    // estimate again.
  }, [key, estimates]);
  useEffect(() => () => estimates.cancel(), [estimates]);

  if (!ready) return null;
  let text: { zh: string; en: string };
  let failed = false;
  if (shown === null || shown.key !== key) {
    text = { zh: '正在估算网络手续费...', en: 'Estimating network fee...' };
  } else if (shown.outcome.ok) {
    const { fee } = shown.outcome.value;
    text = feeLineText(fee, asset === 'native' ? value + fee : null);
  } else {
    const reason = oneLineReason(shown.outcome.error);
    text = { zh: '无法估算网络手续费: ' + reason, en: 'Network fee could not be estimated: ' + reason };
    failed = true;
  }
  const line = t(props.lang, text.zh, text.en);
  return (
    <div
      className={`${styles.feeLine}${failed ? ' text-amber' : ''}`}
      data-testid="fee-line"
      data-state={shown?.key === key ? (failed ? 'failed' : 'ready') : 'estimating'}
      title={line}
    >
      <Fuel size={12} /> {line}
    </div>
  );
}
