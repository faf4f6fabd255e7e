// The main screen: side bar, header and the selected tab's content, with the
// update dialog over it. It is mounted once the wallet opens and stays for
// the life of the page, so the state it keeps (the send form) survives tab
// switches.
import { Dashboard, useTransferState } from '../dashboard/Dashboard';
import { AddressRow } from '../onboarding/AddressRow';
import type { ReceivedTransfer } from '../dashboard/received';
import type { CachedTx, Lang, StatusMessage, TabId, TabProps } from '../pageTypes';
import { BridgeTab } from '../tabs/bridge';
import { FaucetTab } from '../tabs/faucet';
import { GovernanceTab } from '../tabs/governance';
import { NftsTab } from '../tabs/nfts';
import { SettingsTab } from '../tabs/settings';
import { StakingTab } from '../tabs/staking';
import { UpdateDialog, type UpdateController } from '../update';
import { Header } from './Header';
import { Sidebar } from './Sidebar';

export interface MainScreenProps {
  tabProps: TabProps;
  activeTab: TabId;
  selectTab: (tab: TabId) => void;
  statusMessage: StatusMessage;
  toggleLang: () => void;
  cachedTxs: CachedTx[];
  receivedTxs: ReceivedTransfer[];
  update: UpdateController;
}

export function MainScreen(props: MainScreenProps) {
  const { tabProps, activeTab, selectTab, statusMessage, toggleLang, cachedTxs, receivedTxs, update } = props;
  const transfer = useTransferState();
  const lang: Lang = tabProps.lang;
  return (
    <div className="app-root" data-lang={lang}>
      <Sidebar lang={lang} activeTab={activeTab} selectTab={selectTab} statusMessage={statusMessage} />
      <main className="main-column">
        <Header
          lang={lang}
          toggleLang={toggleLang}
          busy={tabProps.busy}
          onSync={tabProps.syncBalances}
          update={update}
          addressRow={<AddressRow lang={lang} activeAddress={tabProps.activeAddress} />}
        />
        <section className="content" data-tab={activeTab}>
          {activeTab === 'dashboard' && <Dashboard {...tabProps} cachedTxs={cachedTxs} receivedTxs={receivedTxs} transfer={transfer} />}
          {activeTab === 'nfts' && <NftsTab {...tabProps} />}
          {activeTab === 'staking' && <StakingTab {...tabProps} />}
          {activeTab === 'governance' && <GovernanceTab {...tabProps} />}
          {activeTab === 'bridge' && <BridgeTab {...tabProps} />}
          {activeTab === 'faucet' && <FaucetTab {...tabProps} />}
          {activeTab === 'settings' && <SettingsTab {...tabProps} update={update} />}
        </section>
      </main>
      <UpdateDialog update={update} lang={lang} />
    </div>
  );
}
