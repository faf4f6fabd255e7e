// The dashboard tab: balances, the send form and the local history.
import { useState } from 'react';
import { History, Send } from 'lucide-react';
import { showNumber } from '../catalogue/amounts';
import type { CachedTx, TabProps } from '../pageTypes';
import { t } from '../pageTypes';
import { Card, CardStack, CardTitle } from '../ui/Card';
import { Field, FieldGrid, FormColumn } from '../ui/Field';
import type { TransferAsset } from './format';
import { HistoryTable } from './HistoryTable';
import { sendTransfer } from './transfer';
import { AmountHint } from './AmountHint';
import { FeeLine } from './FeeLine';
import type { ReceivedTransfer } from './received';
import { ReceivedTransfers } from './ReceivedTransfers';
import { RecipientWarnings } from './RecipientWarnings';

// The send form lives with the page, not the tab, so it survives a tab switch
// and a transfer that ends while another tab is shown still reports into it.
export interface TransferState {
  recipient: string;
  amount: string;
  asset: TransferAsset;
  lastTxHash: string;
  setRecipient: (text: string) => void;
  setAmount: (text: string) => void;
  setAsset: (asset: TransferAsset) => void;
  setLastTxHash: (hash: string) => void;
}

export function useTransferState(): TransferState {
  const [recipient, setRecipient] = useState('');
  const [amount, setAmount] = useState('');
  const [asset, setAsset] = useState<TransferAsset>('token');
  const [lastTxHash, setLastTxHash] = useState('');
  return { recipient, amount, asset, lastTxHash, setRecipient, setAmount, setAsset, setLastTxHash };
}

export interface DashboardProps extends TabProps {
  cachedTxs: CachedTx[];
  receivedTxs: ReceivedTransfer[];
  transfer: TransferState;
}

function BalanceCard(props: { label: string; pill: string; pillClass: string; value: string; valueClass: string; testId: string }) {
  return (
    <Card>
      <div className="card-head">
        <span>{props.label}</span>
        <span className={'status-pill ' + props.pillClass}>{props.pill}</span>
      </div>
      <div className="balance-value">
        <span className={'balance-number ' + props.valueClass} data-testid={props.testId}>
          {showNumber(props.value)}
        </span>
        <span className="balance-unit">KVL</span>
      </div>
    </Card>
  );
}

export function Dashboard(props: DashboardProps) {
  const { lang, transfer } = props;
  // A number field that holds text it cannot read reports an empty value;
  // only its validity tells the two apart.
  const [amountUnreadable, setAmountUnreadable] = useState(false);

  const onSend = () =>
    void sendTransfer(
      { recipient: transfer.recipient, amount: transfer.amount, asset: transfer.asset },
      props.activeWallet,
      props.activeAddress,
      {
        postStatus: props.postStatus,
        setBusy: props.setBusy,
        setLastTxHash: transfer.setLastTxHash,
        clearForm: () => {
          transfer.setAmount('');
          transfer.setRecipient('');
        },
        syncBalances: props.syncBalances,
      },
    );

  return (
    <CardStack>
      <div className="balance-grid">
        <BalanceCard
          label={t(lang, 'KVL 代币余额 (L1 ERC-20)', 'KVL Token Balance (L1 ERC-20)')}
          pill="Token"
          pillClass="neon"
          value={props.tokenBalance}
          valueClass="text-neon"
          testId="token-balance"
        />
        <BalanceCard
          label={t(lang, '主网 Gas 币余额 (KVL Native)', 'Native Gas Balance (KVL Native)')}
          pill="Gas Native"
          pillClass="cyan"
          value={props.nativeBalance}
          valueClass="text-cyan"
          testId="native-balance"
        />
      </div>

      <Card>
        <CardTitle icon={<Send size={18} className="text-neon" />}>
          {t(lang, '安全签名发送转账', 'Secure Sign & Send Transaction')}
        </CardTitle>
        <FormColumn>
          <Field id="transfer-recipient" label={t(lang, '接收者钱包地址 (Address):', 'Recipient Wallet Address:')}>
            <input
              id="transfer-recipient"
              type="text"
              className="cyber-input"
              data-testid="transfer-recipient"
              placeholder="0x..."
              value={transfer.recipient}
              onChange={(event) => transfer.setRecipient(event.target.value)}
            />
            <RecipientWarnings
              lang={lang}
              recipient={transfer.recipient}
              asset={transfer.asset}
              activeAddress={props.activeAddress}
              cachedTxs={props.cachedTxs}
              receivedTxs={props.receivedTxs}
            />
          </Field>
          <FieldGrid>
            <Field id="transfer-asset" label={t(lang, '代币类型 (Token Type):', 'Token Type:')}>
              <select
                id="transfer-asset"
                className="cyber-input"
                data-testid="transfer-asset"
                value={transfer.asset}
                onChange={(event) => transfer.setAsset(event.target.value as TransferAsset)}
              >
                <option value="token">{t(lang, 'KVL 代币 (L1 ERC-20)', 'KVL Token (L1 ERC-20)')}</option>
                <option value="native">{t(lang, '主网 Gas 币 (KVL Native)', 'Native Gas (KVL Native)')}</option>
              </select>
            </Field>
            <Field id="transfer-amount" label={t(lang, '转账数量 (Amount):', 'Amount:')}>
              <input
                id="transfer-amount"
                type="number"
                className="cyber-input"
                data-testid="transfer-amount"
                placeholder="0.0"
                value={transfer.amount}
                onChange={(event) => transfer.setAmount(event.target.value)}
                onInput={(event) => setAmountUnreadable(event.currentTarget.validity.badInput)}
              />
              <AmountHint
                lang={lang}
                amount={transfer.amount}
                unreadable={amountUnreadable}
                asset={transfer.asset}
                tokenBalance={props.tokenBalance}
                nativeBalance={props.nativeBalance}
              />
            </Field>
          </FieldGrid>
          <FeeLine lang={lang} recipient={transfer.recipient} amount={transfer.amount} asset={transfer.asset} wallet={props.activeWallet} />
          <button type="button" className="btn-primary full-width" data-testid="send-button" onClick={onSend}>
            <Send size={16} />
            {t(lang, '安全签名并发起转账', 'Secure Sign & Send')}
          </button>
        </FormColumn>
        {transfer.lastTxHash !== '' && (
          <div className="confirm-box" data-testid="tx-confirmation">
            {t(lang, '交易已确认！区块 Hash: ', 'Tx Confirmed! Block Hash: ')}
            <span className="mono">{transfer.lastTxHash}</span>
          </div>
        )}
      </Card>

      <Card>
        <CardTitle icon={<History size={18} className="text-cyan" />}>
          {t(lang, '本地交易历史 (SQLite 缓存)', 'Local Transaction History (SQLite Cache)')}
        </CardTitle>
        <HistoryTable lang={lang} txs={props.cachedTxs} />
      </Card>

      <ReceivedTransfers lang={lang} rows={props.receivedTxs} />
    </CardStack>
  );
}
