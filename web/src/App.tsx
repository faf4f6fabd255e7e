// The page's one stateful component: it owns all page state, chooses between
// the onboarding screen and the main screen, and hands the feature tabs what
// they need. Only the onboarding screen is part of the first download; the
// main screen, the chain library and the update check arrive right after the
// first paint (lazyParts).
import { useCallback, useEffect, useRef, useState } from 'react';
import { errorMessage } from './chain/errors';
import { useReceivedTransfers } from './dashboard/useReceivedTransfers';
import { invokeHost } from './invokeHost';
import { afterNextPaint, loadAccountSync, loadKeys, loadMainScreen, preloadAllParts } from './lazyParts';
import { Onboarding } from './onboarding/Onboarding';
import type { ActiveWallet, CachedTx, Lang, StatusLevel, StatusMessage, TabId, TabProps } from './pageTypes';
import type { MainScreen as MainScreenComponent } from './shell/MainScreen';
import { START_STATUS } from './shell/status';
import { useUpdateCheck } from './update/controller';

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
  const received = useReceivedTransfers();
  const [MainScreen, setMainScreen] = useState<typeof MainScreenComponent | null>(null);

  const postStatus = useCallback((level: StatusLevel, zh: string, en: string) => {
    setStatusMessage({ level, zh, en });
  }, []);

  const update = useUpdateCheck(postStatus);

  useEffect(() => afterNextPaint(preloadAllParts), []);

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
  // `history`: the cached history already being read, for the first sync
  // after the wallet opens; later syncs read it afresh.
  const startSync = useCallback(
    (address: string, history?: Promise<CachedTx[]>) =>
      void loadAccountSync()
        .then(({ syncBalances }) =>
          syncBalances(
            address,
            { setBusy, setNativeBalance, setTokenBalance, setMirrorBalance, setCachedTxs, postStatus },
            history === undefined ? {} : { loadCachedTxs: () => history },
          ),
        )
        .then(() => refreshReceived(address)),
    [postStatus, refreshReceived],
  );

  // Tabs call syncBalances after awaiting chain work; the ref keeps them on
  // the current address whatever render their closure came from.
  const addressRef = useRef('');
  addressRef.current = activeAddress;
  const syncActive = useCallback(() => startSync(addressRef.current), [startSync]);

  async function deriveWallet(secret: string, history: Promise<CachedTx[]>): Promise<void> {
    let wallet: ActiveWallet;
    let hostKey: (wallet: ActiveWallet) => string;
    try {
      const keys = await loadKeys();
      hostKey = keys.hostKey;
      wallet = await keys.deriveAccount(secret);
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
    startSync(wallet.address, history);
    void loadAccountSync().then(({ loadClaimStatus }) => loadClaimStatus(wallet.address, setClaimedGas));
  }

  // The main screen shows in the same render that sets `unlocked`: it has
  // normally arrived long before, and otherwise the onboarding card stays
  // until it has.
  async function openWallet(secret: string): Promise<void> {
    setBackupSecret(secret);
    // The host reads the cached history while the page derives the key: the
    // two work in different processes, and a long history takes the host
    // longer than the derivation. The first sync hands the list over at its
    // usual place (and drops it when the key cannot be derived).
    const history = invokeHost<CachedTx[]>('get_cached_transactions');
    history.catch(() => undefined);
    const [screen] = await Promise.all([loadMainScreen(), deriveWallet(secret, history)]);
    setMainScreen(() => screen.MainScreen);
    setUnlocked(true);
  }

  if (!unlocked || MainScreen === null) {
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
    <MainScreen
      tabProps={tabProps}
      activeTab={activeTab}
      selectTab={setActiveTab}
      statusMessage={statusMessage}
      toggleLang={() => setLang((current) => (current === 'zh' ? 'en' : 'zh'))}
      cachedTxs={cachedTxs}
      receivedTxs={received.rows}
      update={update}
    />
  );
}
