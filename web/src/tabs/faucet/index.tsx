// Gas drip for new accounts and allocation claims for buyers, both through
// the product's own services.
import { useEffect } from 'react';
import { Award, CircleCheck, Droplet, Mail } from 'lucide-react';
import { t, type TabProps } from '../../pageTypes';
import { Card, CardStack, CardText, CardTitle, InsetPanel } from '../../ui/Card';
import { Field, FormActions, FormColumn } from '../../ui/Field';
import { runTabLoad } from '../tabActions';
import { memoryCell, useMemoryCell } from '../tabMemory';
import {
  allocationClaimMessage,
  gasClaimMessage,
  profileHosts,
  requestAllocationClaim,
  requestGasClaim,
} from './claims';
import { loadClaimStatus } from './claimStatus';
import styles from './faucet.module.css';
import { hasEmail } from './replies';

const claimInFlight = memoryCell(false);
const submitting = memoryCell(false);
const emailText = memoryCell('');
const orderIdText = memoryCell('');

export function FaucetTab(props: TabProps) {
  const { lang, unlocked, activeAddress, setBusy, postStatus, syncBalances, claimedGas, setClaimedGas } = props;
  const inFlight = useMemoryCell(claimInFlight);
  const isSubmitting = useMemoryCell(submitting);
  const email = useMemoryCell(emailText);
  const orderId = useMemoryCell(orderIdText);

  useEffect(() => {
    if (!unlocked || activeAddress === '') return;
    void runTabLoad(
      { setBusy, postStatus },
      ['正在校验空投与 Gas 申领资格...', 'Verifying Gas faucet and airdrop claim status...'],
      () => loadClaimStatus(activeAddress, setClaimedGas),
    );
    // Runs on entering the tab and when the account or the lock state
    // changes, never because the parent handed new callbacks.
  }, [activeAddress, unlocked]);

  const claimGas = async () => {
    if (claimInFlight.get()) return;
    claimInFlight.set(true);
    postStatus('info', '正在发起 Drip 申领交易，请稍候...', 'Initiating Drip claim transaction, please wait...');
    const reply = await requestGasClaim(activeAddress, profileHosts());
    if (reply.kind === 'accepted') setClaimedGas(true);
    postStatus(...gasClaimMessage(reply));
    if (reply.kind === 'accepted') syncBalances();
    claimInFlight.set(false);
  };

  const claimAllocation = async () => {
    if (!hasEmail(emailText.get())) {
      window.alert(t(lang, '请输入您的邮箱地址！', 'Please enter your email address!'));
      return;
    }
    submitting.set(true);
    postStatus(
      'info',
      '正在向 KORVEL API 网关提交空投兑付申请...',
      'Submitting airdrop claim request to KORVEL API gateway...',
    );
    const reply = await requestAllocationClaim(activeAddress, emailText.get(), orderIdText.get(), profileHosts());
    postStatus(...allocationClaimMessage(reply));
    if (reply.kind === 'accepted') syncBalances();
    submitting.set(false);
  };

  return (
    <CardStack>
      <Card>
        <CardTitle icon={<Award size={18} className="text-neon" />}>
          {t(lang, 'KORVEL 官方空投与 Gas 水龙头', 'KORVEL Official Airdrop & Gas Faucet')}
        </CardTitle>
        <CardText>
          {t(
            lang,
            '为了支持用户启动 KORVEL 极速区块链体验，官方设立了一站式资金领取与兑现入口。新地址在完成钱包初始化后即可在此一键认领 10 KVL 初始 Gas 资金（每个地址限领一次）。早期众筹与空投购买的用户输入交易订单和绑定邮箱后，系统将自动核对并划转至当前钱包地址。',
            'To support users on KORVEL high-speed network, this claim portal provides instant bootstrapping. New addresses can claim 10 KVL onboarding Gas funds (once per address). Crowdfunding and airdrop participants can enter their order details to reconcile token balances directly.',
          )}
        </CardText>
      </Card>

      <div className={styles.columns}>
        <Card>
          <CardTitle>{t(lang, 'Onboarding Gas 认领', 'Onboarding Gas Claim')}</CardTitle>
          <CardText>
            {t(
              lang,
              '主网转账、NFT 播放、质押或提现等所有链上交互均需要极微量 KVL 作为 Gas 费。新钱包可申请 Drip 注入以零摩擦启动！',
              'All chain interactions require a micro-amount of KVL as Gas. New wallets can claim a Drip injection to bootstrap friction-free!',
            )}
          </CardText>
          <InsetPanel className={styles.drip}>
            <span className={styles.dripCaption}>{t(lang, '可申领的 Drip 额度', 'Available Drip Allocation')}</span>
            <span className={styles.dripFigure}>
              10.0 <span className="text-neon">KVL</span>
            </span>
            {claimedGas ? (
              <button type="button" className={`btn-secondary ${styles.claimed}`} data-testid="faucet-claimed" disabled>
                <CircleCheck size={16} className="text-emerald" />
                {t(lang, '已成功领回 Onboarding Gas 资金', 'Onboarding Gas successfully claimed')}
              </button>
            ) : (
              <button type="button" className="btn-primary" data-testid="faucet-claim-gas" onClick={() => void claimGas()}>
                <Droplet size={16} />
                {inFlight
                  ? t(lang, '正在极速注入 Drip...', 'Injecting Drip...')
                  : t(lang, '立即领 10 KVL (Gas币)', 'Claim 10 KVL Gas')}
              </button>
            )}
          </InsetPanel>
        </Card>

        <Card>
          <CardTitle>{t(lang, '众筹及空投代币兑付', 'Crowdfunding & Airdrop Claims')}</CardTitle>
          <CardText>
            {t(
              lang,
              '如果您在网页端购买或获得了 KVL 申购额度，请输入支付时绑定的电子邮箱与 Order ID 认领。智能合约将进行密签核验并将代币划转入当前钱包。',
              'If you purchased KVL allocations, enter your registered email and Order ID. Cryptographic verification will distribute tokens directly to your active address.',
            )}
          </CardText>
          <FormColumn>
            <Field id="faucet-email" label={t(lang, '购买时绑定的电子邮箱:', 'Registered Email Address:')}>
              <input
                id="faucet-email"
                type="email"
                className="cyber-input"
                placeholder="holder@example.com"
                value={email}
                onChange={(event) => emailText.set(event.target.value)}
              />
            </Field>
            <Field id="faucet-order-id" label={t(lang, '众筹账单 Order ID (选填):', 'Crowdfund Order ID (Optional):')}>
              <input
                id="faucet-order-id"
                type="text"
                className="cyber-input"
                placeholder="ORD-..."
                value={orderId}
                onChange={(event) => orderIdText.set(event.target.value)}
              />
            </Field>
            <FormActions>
              <button type="button" className="btn-primary" data-testid="faucet-submit-claim" onClick={() => void claimAllocation()}>
                <Mail size={16} />
                {isSubmitting
                  ? t(lang, '正在校验密签并分发划转...', 'Verifying signature and distributing...')
                  : t(lang, '提交兑现校验并认领', 'Submit & Claim Tokens')}
              </button>
            </FormActions>
          </FormColumn>
        </Card>
      </div>
    </CardStack>
  );
}
