// Under the amount field: why the send would refuse the amount, or that it is
// above the balance. Informs only; the send button works as before.
import { Info } from 'lucide-react';
import type { Lang } from '../pageTypes';
import { t } from '../pageTypes';
import { amountHint } from './sendInsights';
import type { AmountFacts } from './sendInsights';
import styles from './sendInsights.module.css';

export function AmountHint(props: AmountFacts & { lang: Lang }) {
  const hint = amountHint(props);
  if (hint === null) return null;
  return (
    <div className={styles.notes} data-testid="amount-hint">
      <div className={`${styles.note} text-amber`}>
        <Info size={13} />
        <span>{t(props.lang, hint.zh, hint.en)}</span>
      </div>
    </div>
  );
}
