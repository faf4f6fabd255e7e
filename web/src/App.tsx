// The page's one stateful component: it owns all page state, chooses between
// the onboarding screen and the main screen, and hands the feature tabs what
// they need.
import { useCallback, useEffect, useRef, useState } from 'react';
import { syncBalances } from './chain/balances';
import { errorMessage } from './chain/errors';
import { Dashboard, useTransferState } from './dashboard/Dashboard';
import { useReceivedTransfers } from './dashboard/useReceivedTransfers';
import { invokeHost } from './invokeHost';
import { AddressRow } from './onboarding/AddressRow';
import { deriveAccount, hostKey } from './onboarding/derive';
import { Onboarding } from './onboarding/Onboarding';
import type { ActiveWallet, CachedTx, Lang, StatusLevel, StatusMessage, TabId, TabProps } from './pageTypes';
import { Header } from './shell/Header';
import { Sidebar } from './shell/Sidebar';
import { START_STATUS } from './shell/status';
import { BridgeTab } from './tabs/bridge';
import { FaucetTab } from './tabs/faucet';
import { loadClaimStatus } from './tabs/faucet/claimStatus';
import { GovernanceTab } from './tabs/governance';
import { NftsTab } from './tabs/nfts';
import { SettingsTab } from './tabs/settings';
import { StakingTab } from './tabs/staking';
import { UpdateDialog, useUpdateCheck } from './update';

export function App() {
  const [lang, setLang] = useState<Lang>('zh');
  const [activeTab, setActiveTab] = useState<TabId>('dashboard');
  const [statusMessage, setStatusMessage] = useState<StatusMessage>(START_STATUS);
  const [walletExists, setWalletExists] = useState(false);
  const [existsCheckFailed, setExistsCheckFailed] = useState(false);
  const [unlocked, setUnlocked] = useState(false);
  const [activeAddress, setActiveAddress] = useState('');
  const [activeWallet, setActiveWallet] = useState<ActiveWallet | null>(null);
  const [busy, setBusy] = useState(false);
  const [nativeBalance, setNativeBalance] = useState('0.0');
  const [tokenBalance, setTokenBalance] = useState('0.0');
  const [mirrorBalance, setMirrorBalance] = useState('0.0');
  const [cachedTxs, setCachedTxs] = useState<CachedTx[]>([]);
  const [claimedGas, setClaimedGas] = useState(false);
  const [backupSecret, setBackupSecret] = useState('');
  const transfer = useTransferState();
  const received = useReceivedTransfers();

  const postStatus = useCallback((level: StatusLevel, zh: string, en: string) => {
    setStatusMessage({ level, zh, en });
  }, []);

  const update = useUpdateCheck(postStatus);

  useEffect(() => {
    invokeHost<boolean>('check_wallet_exists').then(
      (exists) => setWalletExists(exists === true),
      (error) => {
        console.error('check_wallet_exists failed:', error);
        setExistsCheckFailed(true);
      },
    );
  }, []);

  // The received list follows each sync once it has ended, so it never holds
  // the sync up.
  const refreshReceived = received.refresh;
  const startSync = useCallback(
    (address: string) =>
      void syncBalances(address, { setBusy, setNativeBalance, setTokenBalance, setMirrorBalance, setCachedTxs, postStatus }).then(() =>
        refreshReceived(address),
      ),
    [postStatus, refreshReceived],
  );

  // Tabs call syncBalances after awaiting chain work; the ref keeps them on
  // the current address whatever render their closure came from.
  const addressRef = useRef('');
  addressRef.current = activeAddress;
  const syncActive = useCallback(() => startSync(addressRef.current), [startSync]);

  async function deriveWallet(secret: string): Promise<void> {
    let wallet: ActiveWallet;
    try {
      wallet = await deriveAccount(secret);
    } catch (error) {
      const message = errorMessage(error);
      postStatus('error', '私钥派生失败: ' + message, 'Private key derivation failed: ' + message);
      return;
    }
    addressRef.current = wallet.address;
    setActiveAddress(wallet.address);
    setActiveWallet(wallet);
    invokeHost('set_active_key', { key: hostKey(wallet) }).then(
      () => console.log('[Security] Private key synced to secure enclave'),
      (error) => console.error('[Security] Key sync failed:', error),
    );
    startSync(wallet.address);
    void loadClaimStatus(wallet.address, setClaimedGas);
  }

  async function openWallet(secret: string): Promise<void> {
    setBackupSecret(secret);
    await deriveWallet(secret);
    setUnlocked(true);
  }

  if (!unlocked) {
    return (
      <Onboarding
        lang={lang}
        walletExists={walletExists}
        setWalletExists={setWalletExists}
        existsCheckFailed={existsCheckFailed}
        setExistsCheckFailed={setExistsCheckFailed}
        setBusy={setBusy}
        postStatus={postStatus}
        openWallet={openWallet}
      />
    );
  }

  const tabProps: TabProps = {
    lang,
    unlocked,
    activeAddress,
    activeWallet,
    busy,
    setBusy,
    postStatus,
    syncBalances: syncActive,
    nativeBalance,
    tokenBalance,
    mirrorBalance,
    claimedGas,
    setClaimedGas,
    backupSecret,
  };

  return (
    <div className="app-root" data-lang={lang}>
      <Sidebar lang={lang} activeTab={activeTab} selectTab={setActiveTab} statusMessage={statusMessage} />
      <main className="main-column">
        <Header
          lang={lang}
          toggleLang={() => setLang((current) => (current === 'zh' ? 'en' : 'zh'))}
          busy={busy}
          onSync={syncActive}
          update={update}
          addressRow={<AddressRow lang={lang} activeAddress={activeAddress} />}
        />
        <section className="content" data-tab={activeTab}>
          {activeTab === 'dashboard' && <Dashboard {...tabProps} cachedTxs={cachedTxs} receivedTxs={received.rows} transfer={transfer} />}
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
