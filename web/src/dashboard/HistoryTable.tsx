// The local transfer history: every cached transfer, newest first, in a table
// that scrolls within its card. Only the rows in view (and a few around them)
// are drawn, so its cost stays the same whether the cache holds ten
// transfers or tens of thousands; the rows left out are stood in for by
// spacers of their height, so every row is reached by scrolling.
import { useEffect, useRef, useState } from 'react';
import { CheckCircle } from 'lucide-react';
import type { CachedTx, Lang } from '../pageTypes';
import { t } from '../pageTypes';
import { EmptyNote } from '../ui/Card';
import { historyTime, shortAddress, shortHash } from './format';
import { rowWindow } from './historyWindow';

// Kept in step with the theme: .history-windowed td height and
// .history-scroll max-height (twelve rows).
export const HISTORY_ROW_HEIGHT = 36;
const HISTORY_VIEW_HEIGHT = 12 * HISTORY_ROW_HEIGHT;
const OVERSCAN_ROWS = 8;

function HistoryRow({ tx }: { tx: CachedTx }) {
  return (
    <tr data-tx-hash={tx.tx_hash}>
      <td className="mono text-cyan" title={tx.tx_hash}>
        {shortHash(tx.tx_hash)}
      </td>
      <td className="mono">{shortAddress(tx.from_address)}</td>
      <td className="mono">{shortAddress(tx.to_address)}</td>
      <td className="history-amount" title={tx.amount}>
        {tx.amount}
      </td>
      <td className="secondary-text">{historyTime(tx.timestamp)}</td>
      <td className="align-right">
        <span className="status-pill online small-pill history-status">
          <CheckCircle size={12} /> {tx.status}
        </span>
      </td>
    </tr>
  );
}

// A spacer row standing in for `height` pixels of rows that are not drawn.
function Spacer({ height }: { height: number }) {
  if (height <= 0) return null;
  return (
    <tr className="history-spacer" aria-hidden="true" style={{ height }}>
      <td colSpan={6} />
    </tr>
  );
}

export function HistoryTable({ lang, txs }: { lang: Lang; txs: CachedTx[] }) {
  const scroller = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const [viewHeight, setViewHeight] = useState(HISTORY_VIEW_HEIGHT);
  const empty = txs.length === 0;

  // The visible height follows the window (the scroller's own height is
  // capped by the theme); the header row scrolls along, so it counts too.
  // The observer reports the first height once the table is laid out: read
  // here, it would lay the whole page out a second time before it is drawn.
  useEffect(() => {
    const element = scroller.current;
    if (element === null) return;
    const observer = new ResizeObserver(() => setViewHeight(element.clientHeight));
    observer.observe(element);
    return () => observer.disconnect();
  }, [empty]);

  // A shorter history (a fresh sync) may leave the scroll position past its
  // end; the browser clamps it, and the window follows.
  useEffect(() => {
    const element = scroller.current;
    if (element !== null && element.scrollTop !== scrollTop) setScrollTop(element.scrollTop);
  }, [txs, scrollTop]);

  if (empty) {
    return <EmptyNote>{t(lang, '暂无本地交易记录', 'No local transaction history recorded')}</EmptyNote>;
  }
  const shown = rowWindow({
    count: txs.length,
    rowHeight: HISTORY_ROW_HEIGHT,
    scrollTop,
    viewHeight,
    overscan: OVERSCAN_ROWS,
  });
  return (
    <div className="history-scroll" ref={scroller} onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}>
      <table className="history-table history-windowed" data-testid="history-table" data-rows={txs.length}>
        <colgroup>
          <col className="history-col-hash" />
          <col className="history-col-address" />
          <col className="history-col-address" />
          <col />
          <col className="history-col-time" />
          <col className="history-col-status" />
        </colgroup>
        <thead>
          <tr>
            <th>{t(lang, '交易哈希', 'Tx Hash')}</th>
            <th>{t(lang, '发送方', 'From')}</th>
            <th>{t(lang, '接收方', 'To')}</th>
            <th>{t(lang, '数量', 'Amount')}</th>
            <th>{t(lang, '时间', 'Time')}</th>
            <th className="align-right">{t(lang, '状态', 'Status')}</th>
          </tr>
        </thead>
        <tbody>
          <Spacer height={shown.spaceBefore} />
          {txs.slice(shown.first, shown.end).map((tx) => (
            <HistoryRow key={tx.tx_hash} tx={tx} />
          ))}
          <Spacer height={shown.spaceAfter} />
        </tbody>
      </table>
    </div>
  );
}
