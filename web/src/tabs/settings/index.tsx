// An information screen: versions and the update controls, the product's
// corporate details, and the wallet's backup text behind a reveal control.
import { useState, type ReactNode } from 'react';
import { CloudDownload, Eye, EyeOff, Info, ShieldCheck, Sparkles } from 'lucide-react';
import { t, type TabProps } from '../../pageTypes';
import { Card, CardStack, CardTitle } from '../../ui/Card';
import { FormActions } from '../../ui/Field';
import { CLIENT_VERSION, type UpdateController } from '../../update';
import styles from './settings.module.css';

const branding = __KORVEL_PROFILE__.branding;

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className={styles.row}>
      <span className={styles.rowLabel}>{label}</span>
      {children}
    </div>
  );
}

function masked(text: string): string {
  return Array.from(text, () => '•').join('');
}

// The update check is the header's too, so the page hands it over beside the
// common tab props.
export interface SettingsProps extends TabProps {
  update: UpdateController;
}

export function SettingsTab({ lang, update, backupSecret }: SettingsProps) {
  // Mounted afresh every time the tab is opened, so the text starts masked.
  const [backupRevealed, setBackupRevealed] = useState(false);

  return (
    <CardStack>
      <Card>
        <CardTitle
          icon={<CloudDownload size={18} className="text-cyan" />}
          aside={
            <span className="status-pill online">
              <span className="radar-beacon" />
              Edge CDN Active
            </span>
          }
        >
          {t(lang, '云端自动更新与分发通道', 'Cloud Auto-Update & Distribution Channel')}
        </CardTitle>
        <Row label={t(lang, '当前安装版本', 'Current Client Version')}>
          <span className={`mono ${styles.plain}`}>v{CLIENT_VERSION}</span>
        </Row>
        <Row label={t(lang, '云端最新版本', 'Cloud Target Version')}>
          <span
            data-testid="settings-target-version"
            className={`mono ${update.hasUpdate ? 'version-newer' : 'version-current'}`}
          >
            v{update.latestVersion}
          </span>
        </Row>
        <Row label={t(lang, '云更新遥测端点', 'Telemetry Endpoints')}>
          <span className={`mono text-cyan ${styles.small}`}>{branding.updateHostNames.join(' / ')}</span>
        </Row>
        <div className={styles.buttons}>
          <FormActions>
            <button
              type="button"
              className="btn-primary"
              data-testid="settings-check-updates"
              disabled={update.checking}
              onClick={() => void update.runUpdateCheck()}
            >
              <CloudDownload size={16} className={update.checking ? 'spin-animation' : undefined} />
              {t(lang, '立即检查云端更新', 'Check Updates Now')}
            </button>
            {update.hasUpdate && (
              <button type="button" className="btn-secondary" data-testid="settings-open-changelog" onClick={update.open}>
                <Sparkles size={16} className="text-neon" />
                {t(lang, '查看更新履历并安装', 'View Changelog & Install')}
              </button>
            )}
          </FormActions>
        </div>
      </Card>

      <Card>
        <CardTitle icon={<Info size={18} className="text-neon" />}>
          {t(lang, '官方版本与企业信息', 'Official Version & Corporate Info')}
        </CardTitle>
        <Row label={t(lang, '版本号', 'Version')}>
          <span className={`mono ${styles.accent}`}>v{CLIENT_VERSION} (Official Release)</span>
        </Row>
        <Row label={t(lang, '所属品牌公司', 'Brand Owner')}>
          <span className={styles.plain}>{branding.brandOwner}</span>
        </Row>
        <Row label={t(lang, '开发商信息', 'Developer')}>
          <span className={styles.plain}>{branding.developer}</span>
        </Row>
        <p className={styles.about} data-testid="about-paragraph">
          {t(lang, branding.aboutZh, branding.aboutEn)}
        </p>
      </Card>

      <Card>
        <CardTitle>{t(lang, '钱包安全与密钥隔离', 'Security & Key Isolation')}</CardTitle>
        <div className={styles.backupLabel}>
          <span>{t(lang, '助记词密匙备份:', 'Mnemonic Backup Phrase:')}</span>
          <button
            type="button"
            className={`icon-button ${styles.reveal}`}
            data-testid="backup-reveal"
            aria-pressed={backupRevealed}
            aria-label={backupRevealed ? t(lang, '隐藏', 'Hide') : t(lang, '显示', 'Reveal')}
            title={backupRevealed ? t(lang, '隐藏', 'Hide') : t(lang, '显示', 'Reveal')}
            onClick={() => setBackupRevealed((revealed) => !revealed)}
          >
            {backupRevealed ? <EyeOff size={16} /> : <Eye size={16} />}
          </button>
        </div>
        <div data-testid="backup-text" className={`phrase-box ${styles.backup} ${backupRevealed ? '' : styles.masked}`}>
          {backupRevealed ? backupSecret : masked(backupSecret)}
        </div>
        <div className={`text-cyan ${styles.note}`}>
          <ShieldCheck size={16} />
          {t(
            lang,
            '私钥均使用 scrypt 密钥拉伸算法并采用 AES-GCM-256 安全沙盒隔离存储在本地磁盘中。',
            'All private keys are locally isolated and encrypted using scrypt and AES-GCM-256.',
          )}
        </div>
      </Card>
    </CardStack>
  );
}
