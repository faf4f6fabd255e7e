// The onboarding screen: unlock an existing keystore, or create or import a
// wallet. Problems are reported with blocking alerts (there is no status line
// on this screen).
import { useEffect, useState } from 'react';
import type { KeyboardEvent } from 'react';
import { AlertTriangle, CheckCircle, Key, ShieldCheck, Sparkles, Unlock } from 'lucide-react';
import { invokeHost } from '../invokeHost';
import { errorMessage } from '../chain/errors';
import type { Lang, PostStatus } from '../pageTypes';
import { t } from '../pageTypes';
import { afterNextPaint, loadKeys } from '../lazyParts';
import { Field } from '../ui/Field';
import { guardReplace, WALLET_FOUND_TEXTS } from './replaceGuard';
import { secretField } from './secretField';
import { chooseView } from './views';

type ImportType = 'mnemonic' | 'privateKey';

export interface OnboardingProps {
  lang: Lang;
  walletExists: boolean;
  setWalletExists: (exists: boolean) => void;
  // The start-up existence query failed, so a keystore may exist unseen.
  existsCheckFailed: boolean;
  setExistsCheckFailed: (failed: boolean) => void;
  setBusy: (busy: boolean) => void;
  postStatus: PostStatus;
  // Keeps `secret` as the backup text, derives the account and opens the main
  // screen (also when derivation fails).
  openWallet: (secret: string) => Promise<void>;
}

export function Onboarding(props: OnboardingProps) {
  const { lang, walletExists, setWalletExists, existsCheckFailed, setExistsCheckFailed, setBusy, postStatus, openWallet } = props;
  // One password shared by the three forms, and the text to import; neither
  // is page state that React would write into the document.
  const [password] = useState(secretField);
  const [importText] = useState(secretField);
  const [generatedPhrase, setGeneratedPhrase] = useState('');
  const [importMode, setImportMode] = useState(false);
  const [importType, setImportType] = useState<ImportType>('mnemonic');
  const view = chooseView({ walletExists, generatedPhrase, importMode });

  // Prepare the key derivation while the user types a password, so that
  // opening the wallet does not wait for it. Not on the welcome choice: a
  // visitor who only looks should not pay for it in time or memory.
  const needsKeys = view !== 'welcome';
  useEffect(() => {
    if (!needsKeys) return;
    let cancelled = false;
    afterNextPaint(() =>
      loadKeys().then(
        (keys) => cancelled || keys.warmUpDerivation(),
        (error: unknown) => console.warn('Key derivation failed to load:', error),
      ),
    );
    return () => {
      cancelled = true;
    };
  }, [needsKeys]);
  const say = (zh: string, en: string) => window.alert(t(lang, zh, en));

  // Before create_wallet, which replaces any keystore: when the start-up
  // query failed, look again, and ask the user when it fails again.
  async function mayReplaceKeystore(): Promise<boolean> {
    const outcome = await guardReplace({
      checkFailed: existsCheckFailed,
      checkWalletExists: () => invokeHost<boolean>('check_wallet_exists'),
      answered: () => setExistsCheckFailed(false),
      confirmReplace: () =>
        window.confirm(
          t(
            lang,
            '无法确认本机是否已有钱包文件 (wallet.json)。继续将覆盖可能存在的钱包，确定继续吗？',
            'Could not check for an existing wallet file (wallet.json). Continuing replaces any wallet that may exist. Continue?',
          ),
        ),
    });
    if (outcome === 'wallet-found') {
      setWalletExists(true);
      say(...WALLET_FOUND_TEXTS);
    }
    return outcome === 'proceed';
  }

  // Once a wallet is open the typed secrets have done their work.
  function forgetSecrets() {
    password.clear();
    importText.clear();
  }

  async function unlockVault() {
    const typed = password.read();
    if (typed === '') return;
    setBusy(true);
    let secret: string;
    try {
      secret = await invokeHost<string>('unlock_wallet', { password: typed });
    } catch (error) {
      say('密码错误或无法解密: ' + errorMessage(error), 'Password incorrect or decrypt failed: ' + errorMessage(error));
      setBusy(false);
      return;
    }
    forgetSecrets();
    await openWallet(secret);
    setBusy(false);
  }

  async function generatePhrase() {
    setBusy(true);
    try {
      setGeneratedPhrase(await invokeHost<string>('generate_mnemonic'));
    } catch (error) {
      postStatus('error', '助记词生成失败: ' + errorMessage(error), 'Seed generation failed: ' + errorMessage(error));
    } finally {
      setBusy(false);
    }
  }

  async function confirmCreate() {
    if (password.read() === '') {
      say('请输入密码以保护密钥', 'Please enter a password to protect keys');
      return;
    }
    if (!(await mayReplaceKeystore())) return;
    setBusy(true);
    try {
      await invokeHost('create_wallet', { mnemonic: generatedPhrase, password: password.read() });
    } catch (error) {
      say('钱包创建失败: ' + errorMessage(error), 'Wallet creation failed: ' + errorMessage(error));
      setBusy(false);
      return;
    }
    forgetSecrets();
    await openWallet(generatedPhrase);
    setWalletExists(true);
    setBusy(false);
  }

  async function confirmImport() {
    const secret = importText.read().trim();
    if (secret === '') {
      say('请输入助记词或私钥！', 'Please input mnemonic or private key!');
      return;
    }
    if (password.read() === '') {
      say('请设置解密密码！', 'Please set a decryption password!');
      return;
    }
    if (!(await mayReplaceKeystore())) return;
    setBusy(true);
    try {
      await invokeHost('create_wallet', { mnemonic: secret, password: password.read() });
    } catch (error) {
      say('钱包导入失败: ' + errorMessage(error), 'Import failed: ' + errorMessage(error));
      setBusy(false);
      return;
    }
    forgetSecrets();
    await openWallet(secret);
    setWalletExists(true);
    setImportMode(false);
    say('钱包导入成功！', 'Wallet imported successfully!');
    setBusy(false);
  }

  const onPasswordKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') void unlockVault();
  };

  const passwordInput = (placeholder: string, onKeyDown?: (event: KeyboardEvent<HTMLInputElement>) => void) => (
    <input
      id="onboarding-password"
      type="password"
      className="cyber-input"
      data-testid="password-input"
      placeholder={placeholder}
      ref={password.attach}
      onChange={password.onInput}
      onKeyDown={onKeyDown}
    />
  );

  return (
    <div className="onboarding-screen">
      <div className="glow-card onboarding-card" data-testid="onboarding" data-view={view}>
        <div className="onboarding-head">
          <img src="/logo.png" alt="KORVEL Logo" />
          <h1 className="onboarding-title">KORVEL WALLET</h1>
          <div className="onboarding-sub">
            <span className="radar-beacon" />
            L1 CONSENSUS ENCLAVE
          </div>
        </div>

        {view === 'unlock' && (
          <div className="form-column">
            <div className="banner">
              <ShieldCheck size={18} />
              {t(lang, '已检测到本地加密金库凭证 (wallet.json)', 'Local encrypted vault detected (wallet.json)')}
            </div>
            {passwordInput(t(lang, '请输入解密密码解锁钱包', 'Enter password to unlock'), onPasswordKey)}
            <button type="button" className="btn-primary full-width" data-testid="unlock-button" onClick={() => void unlockVault()}>
              <Unlock size={16} />
              {t(lang, '安全解锁钱包', 'Unlock Enclave')}
            </button>
          </div>
        )}

        {view === 'welcome' && (
          <div className="form-column">
            <p className="secondary-text welcome-text">
              {t(
                lang,
                '欢迎使用 KORVEL 官方桌面客户端钱包。私钥均在本地芯片沙盒内使用 scrypt 与 AES-GCM-256 加密存储，不经过任何外部服务器。',
                'Welcome to KORVEL Official Desktop Wallet. Private keys are encrypted locally using scrypt and AES-GCM-256 inside the device enclave.',
              )}
            </p>
            <button type="button" className="btn-primary full-width" data-testid="create-button" onClick={() => void generatePhrase()}>
              <Sparkles size={16} />
              {t(lang, '创建新钱包', 'Create Wallet')}
            </button>
            <button type="button" className="btn-secondary full-width" data-testid="import-button" onClick={() => setImportMode(true)}>
              <Key size={16} />
              {t(lang, '导入已有钱包', 'Import Wallet')}
            </button>
          </div>
        )}

        {view === 'backup' && (
          <div className="form-column">
            <div className="warning-heading text-amber">
              <AlertTriangle size={16} />
              {t(lang, '请妥善抄写备份您的助记词（切勿截图或保存在云端）：', 'Backup your mnemonic phrase securely (never store on cloud):')}
            </div>
            <div className="phrase-box" data-testid="generated-phrase">
              {generatedPhrase}
            </div>
            <Field id="onboarding-password" label={t(lang, '为钱包设置解密密码：', 'Set Enclave Password:')}>
              {passwordInput(t(lang, '请设置本地解密密码', 'Enter decryption password'))}
            </Field>
            <button type="button" className="btn-primary full-width" data-testid="confirm-create-button" onClick={() => void confirmCreate()}>
              <CheckCircle size={16} />
              {t(lang, '我已完成安全备份，创建钱包', 'Backed up, Create Wallet')}
            </button>
          </div>
        )}

        {view === 'import' && (
          <div className="form-column">
            <div className="button-row">
              {(['mnemonic', 'privateKey'] as const).map((type) => (
                <button
                  key={type}
                  type="button"
                  className={importType === type ? 'btn-primary' : 'btn-secondary'}
                  data-testid={'import-type-' + type}
                  onClick={() => setImportType(type)}
                >
                  {type === 'mnemonic' ? t(lang, '助记词导入', 'Mnemonic') : t(lang, '私钥导入', 'Private Key')}
                </button>
              ))}
            </div>
            <Field
              id="import-text"
              label={
                importType === 'mnemonic'
                  ? t(lang, '输入 12 位助记词（以空格分隔）:', 'Enter 12-word mnemonic phrase:')
                  : t(lang, '输入 0x 开头的私钥十六进制字符串:', 'Enter private key (0x...):')
              }
            >
              <textarea
                id="import-text"
                className="cyber-input fixed-size"
                data-testid="import-text"
                rows={3}
                placeholder={importType === 'mnemonic' ? 'word1 word2 word3...' : '0x...'}
                ref={importText.attach}
                onChange={importText.onInput}
              />
            </Field>
            <Field id="onboarding-password" label={t(lang, '设置钱包解密密码：', 'Set Enclave Password:')}>
              {passwordInput(t(lang, '设置解密密码（8位以上）', 'Set password (8+ chars)'))}
            </Field>
            <div className="button-row">
              <button type="button" className="btn-secondary" data-testid="import-back-button" onClick={() => setImportMode(false)}>
                {t(lang, '返回', 'Back')}
              </button>
              <button type="button" className="btn-primary" data-testid="confirm-import-button" onClick={() => void confirmImport()}>
                <CheckCircle size={16} />
                {t(lang, '确认导入钱包', 'Confirm Import')}
              </button>
            </div>
          </div>
        )}
      </div>
    </div>
  );
}
