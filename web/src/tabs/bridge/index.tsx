// Moves KVL to BNB Smart Chain (lock and mint) and back (burn and release).
// The tab loads nothing: it shows the balances of the last sync.
import { ArrowLeftRight } from 'lucide-react';
import { showNumber } from '../../catalogue/amounts';
import { signerFor, withClient } from '../../chain/clients';
import { t, type TabProps } from '../../pageTypes';
import { Card, CardText, CardTitle, InsetPanel } from '../../ui/Card';
import { Field, FieldGrid, FormActions, FormColumn } from '../../ui/Field';
import { runChainAction } from '../tabActions';
import { memoryCell, useMemoryCell } from '../tabMemory';
import styles from './bridge.module.css';
import { bridgePlan, DEFAULT_DIRECTION, DIRECTION_LABELS, isBridgeDirection, type BridgeDirection } from './directions';

const directionCell = memoryCell<BridgeDirection>(DEFAULT_DIRECTION);
const amountCell = memoryCell('');

function BalanceTile({ caption, value, unit, testId }: { caption: string; value: string; unit: string; testId: string }) {
  return (
    <InsetPanel>
      <div className={styles.tileCaption}>{caption}</div>
      <div className={styles.tileValue} data-testid={testId}>
        {showNumber(value)}
        <span className={styles.tileUnit}>{unit}</span>
      </div>
    </InsetPanel>
  );
}

export function BridgeTab(props: TabProps) {
  const { lang, activeWallet, setBusy, postStatus, syncBalances, tokenBalance, mirrorBalance, nativeBalance } = props;
  const direction = useMemoryCell(directionCell);
  const amount = useMemoryCell(amountCell);

  const bridge = () => {
    const amountText = amountCell.get();
    if (amountText === '' || !activeWallet) return;
    const plan = bridgePlan(directionCell.get());
    void runChainAction(
      { setBusy, postStatus, syncBalances },
      {
        start: ['正在构造跨链桥交易...', 'Constructing bridge transaction...'],
        success: plan.success,
        failurePrefix: ['跨链交易失败: ', 'Bridge transaction failed: '],
      },
      () => withClient(plan.connect(), (client) => plan.send(signerFor(activeWallet, client), amountText)),
      () => amountCell.set(''),
    );
  };

  return (
    <Card>
      <CardTitle icon={<ArrowLeftRight size={18} className="text-cyan" />}>
        {t(lang, 'KORVEL L1 ↔ BSC 双链跨链桥', 'KORVEL L1 ↔ BSC Cross-Chain Bridge')}
      </CardTitle>
      <CardText>
        {t(
          lang,
          '在 KORVEL Chain (L1 原生链) 与 Binance Smart Chain (BSC 主网) 之间划转您的 KVL 资产。',
          'Transfer your KVL assets between KORVEL Chain (L1 Native) and Binance Smart Chain (BSC Mainnet).',
        )}
      </CardText>

      <div className={styles.tiles}>
        <BalanceTile caption={t(lang, 'KORVEL L1 代币余额', 'KORVEL L1 Balance')} value={tokenBalance} unit=" KVL" testId="bridge-token-balance" />
        <BalanceTile caption={t(lang, 'BSC 主网 mKVL 余额', 'BSC mKVL Balance')} value={mirrorBalance} unit=" mKVL" testId="bridge-mirror-balance" />
        <BalanceTile caption={t(lang, '原生 L1 Gas 余额', 'Native L1 Gas Balance')} value={nativeBalance} unit=" KVL" testId="bridge-native-balance" />
      </div>

      <hr className={styles.divider} />

      <FormColumn>
        <FieldGrid>
          <Field id="bridge-direction" label={t(lang, '跨链方向:', 'Bridge Direction:')}>
            <select
              id="bridge-direction"
              className="cyber-input"
              value={direction}
              onChange={(event) => {
                if (isBridgeDirection(event.target.value)) directionCell.set(event.target.value);
              }}
            >
              {(Object.keys(DIRECTION_LABELS) as BridgeDirection[]).map((value) => (
                <option key={value} value={value}>
                  {DIRECTION_LABELS[value]}
                </option>
              ))}
            </select>
          </Field>
          <Field id="bridge-amount" label={t(lang, '跨链数量 (KVL):', 'Bridge Amount (KVL):')}>
            <input
              id="bridge-amount"
              type="number"
              className="cyber-input"
              placeholder={t(lang, '输入跨链数额', 'Enter amount')}
              value={amount}
              onChange={(event) => amountCell.set(event.target.value)}
            />
          </Field>
        </FieldGrid>
        <FormActions>
          <button type="button" className="btn-primary" data-testid="bridge-execute" onClick={bridge}>
            <ArrowLeftRight size={16} />
            {t(lang, '安全签名并执行跨链划转', 'Sign & Execute Cross-Chain Transfer')}
          </button>
        </FormActions>
      </FormColumn>
    </Card>
  );
}
