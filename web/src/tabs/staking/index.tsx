// Lock KVL for a fixed period, list the positions with their pending reward,
// claim or unstake per position.
import { useEffect, type CSSProperties } from 'react';
import { Layers } from 'lucide-react';
import { showNumber } from '../../catalogue/amounts';
import { defaultProvider, withClient } from '../../chain/clients';
import { t, type ActiveWallet, type TabProps } from '../../pageTypes';
import { runTabLoad } from '../tabActions';
import { memoryCell, useMemoryCell } from '../tabMemory';
import { claimAction, stakeAction, unstakeAction, type StakingScene } from './actions';
import { loadStakes, LOCK_PERIODS, showReward, type StakePosition } from './stakes';

const positionsCell = memoryCell<StakePosition[]>([]);
const amountCell = memoryCell('');
const lockDaysCell = memoryCell<number>(30);

const card: CSSProperties = { padding: 24 };
const heading: CSSProperties = { fontFamily: 'var(--font-display)', fontWeight: 700, fontSize: 16, margin: '0 0 18px' };
const label: CSSProperties = { display: 'block', fontSize: 12, color: 'var(--text-secondary)', marginBottom: 6 };
const cell: CSSProperties = { padding: '12px 10px', borderBottom: '1px solid var(--border-subtle)', textAlign: 'left' };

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
    <div style={{ display: 'flex', flexDirection: 'column', gap: 24 }}>
      <section className="glow-card" style={card}>
        <h3 style={{ ...heading, display: 'flex', alignItems: 'center', gap: 10 }}>
          <Layers size={18} className="text-neon" />
          {t(lang, '新建 KVL 收益质押仓位', 'Create New KVL Staking Position')}
        </h3>
        <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 18, marginBottom: 18 }}>
          <div>
            <label style={label} htmlFor="stake-amount">
              {t(lang, '质押数量 (KVL):', 'Staking Amount (KVL):')}
            </label>
            <input
              id="stake-amount"
              type="number"
              className="cyber-input"
              placeholder="0.0"
              value={amount}
              onChange={(event) => amountCell.set(event.target.value)}
            />
          </div>
          <div>
            <label style={label} htmlFor="stake-lock">
              {t(lang, '选择锁仓周期:', 'Select Lock Duration:')}
            </label>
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
          </div>
        </div>
        <button type="button" className="btn-primary" data-testid="stake-confirm" onClick={stake}>
          {t(lang, '确认锁定质押', 'Confirm Staking')}
        </button>
      </section>

      <section className="glow-card" style={card}>
        <h3 style={heading}>
          {t(lang, '活跃质押仓位 (', 'Active Staking Positions (')}
          {positions.length})
        </h3>
        {positions.length === 0 ? (
          <p style={{ color: 'var(--text-secondary)', fontSize: 13, margin: 0 }}>
            {t(lang, '暂无任何活跃的质押资产', 'No active staking positions found')}
          </p>
        ) : (
          <table style={{ width: '100%', borderCollapse: 'collapse', fontSize: 13 }}>
            <thead>
              <tr style={{ color: 'var(--text-secondary)' }}>
                <th style={cell}>{t(lang, '仓位 ID', 'Position ID')}</th>
                <th style={cell}>{t(lang, '质押数量', 'Staked Amount')}</th>
                <th style={cell}>{t(lang, '锁仓周期', 'Lockup Period')}</th>
                <th style={cell}>{t(lang, 'APR 利率', 'APR')}</th>
                <th style={cell}>{t(lang, '待领利息', 'Pending Interest')}</th>
                <th style={cell}>{t(lang, '操作', 'Action')}</th>
              </tr>
            </thead>
            <tbody>
              {positions.map((position) => (
                <tr key={position.index} data-testid="stake-row">
                  <td style={cell}>#{position.index}</td>
                  <td style={cell}>{showNumber(position.amount)} KVL</td>
                  <td style={cell}>
                    {position.lockDays} {t(lang, '天', 'Days')}
                  </td>
                  <td style={cell} className="text-emerald">
                    {position.apr}%
                  </td>
                  <td style={cell} className="text-cyan">
                    {showReward(position.pendingReward)} KVL
                  </td>
                  <td style={{ ...cell, display: 'flex', gap: 8 }}>
                    <button type="button" className="btn-secondary" onClick={() => claim(position.index)}>
                      {t(lang, '收获利息', 'Claim')}
                    </button>
                    <button type="button" className="btn-secondary" onClick={() => unstake(position.index)}>
                      {t(lang, '解仓退出', 'Unstake')}
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </section>
    </div>
  );
}
