// The second list under the local history: KVL token transfers the open
// account received, read from the chain after every balance sync. Cells use
// the history table's short forms.
import { ArrowDownLeft } from 'lucide-react';
import type { Lang } from '../pageTypes';
import { t } from '../pageTypes';
import { Card, CardTitle, EmptyNote } from '../ui/Card';
import { historyTime, shortAddress, shortHash } from './format';
import type { ReceivedTransfer } from './received';
import styles from './sendInsights.module.css';

export function ReceivedTransfers({ lang, rows }: { lang: Lang; rows: ReceivedTransfer[] }) {
  return (
    <Card data-testid="received-card">
      <CardTitle icon={<ArrowDownLeft size={18} className="text-emerald" />}>{t(lang, '收到的转账', 'Received transfers')}</CardTitle>
      {rows.length === 0 ? (
        <EmptyNote>{t(lang, '近期没有收到的 KVL 代币转账', 'No KVL token transfers received recently')}</EmptyNote>
      ) : (
        <table className="history-table" data-testid="received-table">
          <thead>
            <tr>
              <th>{t(lang, '交易哈希', 'Tx Hash')}</th>
              <th>{t(lang, '发送方', 'From')}</th>
              <th>{t(lang, '数量', 'Amount')}</th>
              <th>{t(lang, '时间', 'Time')}</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((row) => (
              <tr key={row.tx_hash + ':' + row.logIndex} data-tx-hash={row.tx_hash}>
                <td className="mono text-cyan">{shortHash(row.tx_hash)}</td>
                <td className="mono">{shortAddress(row.from_address)}</td>
                <td className={styles.amount}>{row.amount}</td>
                <td className="secondary-text">{historyTime(row.timestamp)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </Card>
  );
}
