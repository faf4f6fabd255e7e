// Every proposal with its totals and state; votes for or against open ones.
import { useEffect, type CSSProperties } from 'react';
import { ThumbsDown, ThumbsUp, Vote } from 'lucide-react';
import { showNumber } from '../../catalogue/amounts';
import { defaultProvider, signerFor, withClient } from '../../chain/clients';
import { t, type TabProps } from '../../pageTypes';
import { runChainAction, runTabLoad } from '../tabActions';
import { memoryCell, useMemoryCell } from '../tabMemory';
import { castVote, isOpenForVoting, loadProposals, statusLabel, type ProposalInfo } from './proposals';

const proposalsCell = memoryCell<ProposalInfo[]>([]);

const card: CSSProperties = { padding: 24 };
const heading: CSSProperties = { fontFamily: 'var(--font-display)', fontWeight: 700, fontSize: 16, margin: '0 0 14px' };

export function GovernanceTab(props: TabProps) {
  const { lang, unlocked, activeAddress, activeWallet, setBusy, postStatus, syncBalances } = props;
  const proposals = useMemoryCell(proposalsCell);

  useEffect(() => {
    if (!unlocked || activeAddress === '') return;
    void runTabLoad({ setBusy, postStatus }, ['正在同步治理提案数据...', 'Synchronizing governance proposals...'], async () => {
      proposalsCell.set(await withClient(defaultProvider(), loadProposals));
    });
    // Runs on entering the tab and when the account or the lock state
    // changes, never because the parent handed new callbacks.
  }, [activeAddress, unlocked]);

  const vote = (id: number, support: boolean) => {
    if (!activeWallet) return;
    void runChainAction(
      { setBusy, postStatus, syncBalances },
      support
        ? {
            start: [`正在对提案 #${id} 投出赞成票...`, `Voting FOR proposal #${id}...`],
            success: [`对提案 #${id} 投赞成票成功！`, `Voted FOR proposal #${id} successfully!`],
            failurePrefix: ['投票失败: ', 'Voting failed: '],
          }
        : {
            start: [`正在对提案 #${id} 投出反对票...`, `Voting AGAINST proposal #${id}...`],
            success: [`对提案 #${id} 投反对票成功！`, `Voted AGAINST proposal #${id} successfully!`],
            failurePrefix: ['投票失败: ', 'Voting failed: '],
          },
      () => withClient(defaultProvider(), (client) => castVote(signerFor(activeWallet, client), id, support)),
    );
  };

  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 24 }}>
      <section className="glow-card" style={card}>
        <h3 style={{ ...heading, display: 'flex', alignItems: 'center', gap: 10 }}>
          <Vote size={18} className="text-neon" />
          {t(lang, 'KORVEL DAO 社区决策中心', 'KORVEL DAO Community Decision Center')}
        </h3>
        <p style={{ color: 'var(--text-secondary)', fontSize: 13, lineHeight: 1.6, margin: 0 }}>
          {t(
            lang,
            '每个 KVL 持有者均可通过提案进行链上治理投票。质押池中的 KVL 代币将根据二次方计票规则（持币的平方根作为选票权重）进行决策比重折算，彻底降低巨鲸对社区方向的垄断。',
            'Every KVL holder can vote on-chain through proposals. Staking pool tokens are scaled using quadratic voting rules (the square root of holdings as voting weight) to significantly reduce whale monopoly.',
          )}
        </p>
      </section>

      <section className="glow-card" style={card}>
        <h3 style={heading}>
          {t(lang, '社区活跃提案 (', 'Active Community Proposals (')}
          {proposals.length})
        </h3>
        {proposals.length === 0 ? (
          <p style={{ color: 'var(--text-secondary)', fontSize: 13, margin: 0 }}>
            {t(lang, '暂无活跃的治理提案', 'No active governance proposals found')}
          </p>
        ) : (
          <div style={{ display: 'flex', flexDirection: 'column', gap: 14 }}>
            {proposals.map((proposal) => {
              const label = statusLabel(proposal.status);
              return (
                <div
                  key={proposal.id}
                  data-testid="proposal"
                  style={{ padding: 18, borderRadius: 10, background: 'var(--input-bg)', border: '1px solid var(--border-subtle)' }}
                >
                  <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center', gap: 12 }}>
                    <strong style={{ fontSize: 15 }}>
                      {t(lang, '提案', 'Proposal')} #{proposal.id}: {proposal.title}
                    </strong>
                    <span className={`status-pill ${label.pill}`}>{t(lang, label.zh, label.en)}</span>
                  </div>
                  <p style={{ color: 'var(--text-secondary)', fontSize: 13, lineHeight: 1.6 }}>{proposal.description}</p>
                  <div style={{ display: 'flex', alignItems: 'center', flexWrap: 'wrap', gap: 16, fontSize: 13 }}>
                    <span className="text-emerald">
                      {t(lang, '赞成票: ', 'For: ')}
                      {showNumber(proposal.forVotes)} KVL
                    </span>
                    <span className="text-danger">
                      {t(lang, '反对票: ', 'Against: ')}
                      {showNumber(proposal.againstVotes)} KVL
                    </span>
                    {proposal.quadraticVoting && (
                      <span className="status-pill cyan" style={{ fontSize: 11 }}>
                        {t(lang, '二次方计票', 'Quadratic')}
                      </span>
                    )}
                    {isOpenForVoting(proposal.status) && (
                      <span style={{ display: 'flex', gap: 10, marginLeft: 'auto' }}>
                        <button type="button" className="btn-primary" onClick={() => vote(proposal.id, true)}>
                          <ThumbsUp size={14} />
                          {t(lang, '投赞成票', 'Vote For')}
                        </button>
                        <button type="button" className="btn-secondary" onClick={() => vote(proposal.id, false)}>
                          <ThumbsDown size={14} />
                          {t(lang, '投反对票', 'Vote Against')}
                        </button>
                      </span>
                    )}
                  </div>
                </div>
              );
            })}
          </div>
        )}
      </section>
    </div>
  );
}
