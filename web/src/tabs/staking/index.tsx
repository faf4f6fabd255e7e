// Lock KVL for a fixed period, list the positions with their pending reward,
// claim or unstake per position.
import { useEffect } from 'react';
import { Layers } from 'lucide-react';
import { showNumber } from '../../catalogue/amounts';
import { defaultProvider, withClient } from '../../chain/clients';
import { t, type ActiveWallet, type TabProps } from '../../pageTypes';
import { runTabLoad } from '../tabActions';
import { memoryCell, useMemoryCell } from '../tabMemory';
import { claimAction, stakeAction, unstakeAction, type StakingScene } from './actions';
import { loadStakes, LOCK_PERIODS, showReward, type StakePosition } from './stakes';
import { Card, CardStack, CardTitle, EmptyNote } from '../../ui/Card';
import { Field, FieldGrid, FormActions, FormColumn } from '../../ui/Field';
import styles from './staking.module.css';

const positionsCell = memoryCell<StakePosition[]>([]);
const amountCell = memoryCell('');
const lockDaysCell = memoryCell<number>(30);

export function StakingTab(props: TabProps) {
  const { lang, unlocked, activeAddress, activeWallet, setBusy, postStatus, syncBalances } = props;
  const positions = useMemoryCell(positionsCell);
  const amount = useMemoryCell(amountCell);
  const lockDays = useMemoryCell(lockDaysCell);

  useEffect(() => {
    if (!unlocked || activeAddress === '') return;
    void runTabLoad({ setBusy, postStatus }, ['正在同步质押仓位数据...', 'Synchronizing staking positions data...'], async () => {
      positionsCell.set(await withClient(defaultProvider(), (client) => loadStakes(client, activeAddress)));
    });
    // Runs on entering the tab and when the account or the lock state
    // changes, never because the parent handed new callbacks.
  }, [activeAddress, unlocked]);

  const scene = (wallet: ActiveWallet): StakingScene => ({
    context: { setBusy, postStatus, syncBalances },
    wallet,
    address: activeAddress,
    setPositions: positionsCell.set,
  });

  const stake = () => {
    const amountText = amountCell.get();
    if (amountText === '' || !activeWallet) return;
    void stakeAction(scene(activeWallet), amountText, lockDaysCell.get(), () => amountCell.set(''));
  };

  const claim = (index: number) => {
    if (!activeWallet) return;
    void claimAction(scene(activeWallet), index);
  };

  const unstake = (index: number) => {
    if (!activeWallet) return;
    void unstakeAction(scene(activeWallet), index);
  };

  return (
    <CardStack>
      <Card>
        <CardTitle icon={<Layers size={18} className="text-neon" />}>
          {t(lang, '新建 KVL 收益质押仓位', 'Create New KVL Staking Position')}
        </CardTitle>
        <FormColumn>
          <FieldGrid>
            <Field id="stake-amount" label={t(lang, '质押数量 (KVL):', 'Staking Amount (KVL):')}>
              <input
                id="stake-amount"
                type="number"
                className="cyber-input"
                placeholder="0.0"
                value={amount}
                onChange={(event) => amountCell.set(event.target.value)}
              />
            </Field>
            <Field id="stake-lock" label={t(lang, '选择锁仓周期:', 'Select Lock Duration:')}>
              <select
                id="stake-lock"
                className="cyber-input"
                value={lockDays}
                onChange={(event) => lockDaysCell.set(Number(event.target.value))}
              >
                {LOCK_PERIODS.map((period) => (
                  <option key={period.days} value={period.days}>
                    {t(lang, period.zh, period.en)}
                  </option>
                ))}
              </select>
            </Field>
          </FieldGrid>
          <FormActions>
            <button type="button" className="btn-primary" data-testid="stake-confirm" onClick={stake}>
              {t(lang, '确认锁定质押', 'Confirm Staking')}
            </button>
          </FormActions>
        </FormColumn>
      </Card>

      <Card>
        <CardTitle>
          {t(lang, '活跃质押仓位 (', 'Active Staking Positions (')}
          {positions.length})
        </CardTitle>
        {positions.length === 0 ? (
          <EmptyNote>{t(lang, '暂无任何活跃的质押资产', 'No active staking positions found')}</EmptyNote>
        ) : (
          <table className={styles.table}>
            <thead>
              <tr>
                <th>{t(lang, '仓位 ID', 'Position ID')}</th>
                <th>{t(lang, '质押数量', 'Staked Amount')}</th>
                <th>{t(lang, '锁仓周期', 'Lockup Period')}</th>
                <th>{t(lang, 'APR 利率', 'APR')}</th>
                <th>{t(lang, '待领利息', 'Pending Interest')}</th>
                <th>{t(lang, '操作', 'Action')}</th>
              </tr>
            </thead>
            <tbody>
              {positions.map((position) => (
                <tr key={position.index} data-testid="stake-row">
                  <td>#{position.index}</td>
                  <td>{showNumber(position.amount)} KVL</td>
                  <td>
                    {position.lockDays} {t(lang, '天', 'Days')}
                  </td>
                  <td className="text-emerald">{position.apr}%</td>
                  <td className="text-cyan">{showReward(position.pendingReward)} KVL</td>
                  <td>
                    <div className={styles.rowActions}>
                      <button type="button" className="btn-secondary" onClick={() => claim(position.index)}>
                        {t(lang, '收获利息', 'Claim')}
                      </button>
                      <button type="button" className="btn-secondary" onClick={() => unstake(position.index)}>
                        {t(lang, '解仓退出', 'Unstake')}
                      </button>
                    </div>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </Card>
    </CardStack>
  );
}
