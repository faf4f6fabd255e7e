// Every proposal with its totals and state; votes for or against open ones.
import { useEffect } from 'react';
import { ThumbsDown, ThumbsUp, Vote } from 'lucide-react';
import { showNumber } from '../../catalogue/amounts';
import { defaultProvider, signerFor, withClient } from '../../chain/clients';
import { t, type TabProps } from '../../pageTypes';
import { Card, CardStack, CardText, CardTitle, EmptyNote, InsetPanel } from '../../ui/Card';
import { runChainAction, runTabLoad } from '../tabActions';
import { memoryCell, useMemoryCell } from '../tabMemory';
import styles from './governance.module.css';
import { castVote, isOpenForVoting, loadProposals, statusLabel, type ProposalInfo } from './proposals';

const proposalsCell = memoryCell<ProposalInfo[]>([]);

export function GovernanceTab(props: TabProps) {
  const { lang, unlocked, activeAddress, activeWallet, setBusy, postStatus, syncBalances } = props;
  const proposals = useMemoryCell(proposalsCell);

  useEffect(() => {
    if (!unlocked || activeAddress === '') return;
    void runTabLoad({ setBusy, postStatus }, ['正在同步治理提案数据...', 'Synchronizing governance proposals...'], async () => {
      proposalsCell.set(await loadProposals());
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
    <CardStack>
      <Card>
        <CardTitle icon={<Vote size={18} className="text-neon" />}>
          {t(lang, 'KORVEL DAO 社区决策中心', 'KORVEL DAO Community Decision Center')}
        </CardTitle>
        <CardText>
          {t(
            lang,
            '每个 KVL 持有者均可通过提案进行链上治理投票。质押池中的 KVL 代币将根据二次方计票规则（持币的平方根作为选票权重）进行决策比重折算，彻底降低巨鲸对社区方向的垄断。',
            'Every KVL holder can vote on-chain through proposals. Staking pool tokens are scaled using quadratic voting rules (the square root of holdings as voting weight) to significantly reduce whale monopoly.',
          )}
        </CardText>
      </Card>

      <Card>
        <CardTitle>
          {t(lang, '社区活跃提案 (', 'Active Community Proposals (')}
          {proposals.length})
        </CardTitle>
        {proposals.length === 0 ? (
          <EmptyNote>{t(lang, '暂无活跃的治理提案', 'No active governance proposals found')}</EmptyNote>
        ) : (
          <div className={styles.list}>
            {proposals.map((proposal) => {
              const label = statusLabel(proposal.status);
              return (
                <InsetPanel key={proposal.id} data-testid="proposal">
                  <div className={styles.titleLine}>
                    <strong className={styles.title}>
                      {t(lang, '提案', 'Proposal')} #{proposal.id}: {proposal.title}
                    </strong>
                    <span className={`status-pill ${label.pill}`}>{t(lang, label.zh, label.en)}</span>
                  </div>
                  <p className={styles.description}>{proposal.description}</p>
                  <div className={styles.footer}>
                    <span className="text-emerald">
                      {t(lang, '赞成票: ', 'For: ')}
                      {showNumber(proposal.forVotes)} KVL
                    </span>
                    <span className="text-danger">
                      {t(lang, '反对票: ', 'Against: ')}
                      {showNumber(proposal.againstVotes)} KVL
                    </span>
                    {proposal.quadraticVoting && (
                      <span className="status-pill cyan small-pill">{t(lang, '二次方计票', 'Quadratic')}</span>
                    )}
                    {isOpenForVoting(proposal.status) && (
                      <span className={styles.voteButtons}>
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
                </InsetPanel>
              );
            })}
          </div>
        )}
      </Card>
    </CardStack>
  );
}
