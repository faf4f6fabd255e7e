// An information screen: versions and the update controls, the product's
// corporate details, and the wallet's backup text behind a reveal control.
import { useState, type CSSProperties, type ReactNode } from 'react';
import { CloudDownload, Eye, EyeOff, Info, ShieldCheck, Sparkles } from 'lucide-react';
import { t, type TabProps } from '../../pageTypes';
import { CLIENT_VERSION, type UpdateController } from '../../update';

const branding = __KORVEL_PROFILE__.branding;

const card: CSSProperties = { padding: 24 };
const heading: CSSProperties = {
  display: 'flex',
  alignItems: 'center',
  gap: 10,
  fontFamily: 'var(--font-display)',
  fontWeight: 700,
  fontSize: 15,
  margin: 0,
};
const mono = 'var(--font-mono)';

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div
      style={{
        display: 'flex',
        justifyContent: 'space-between',
        alignItems: 'center',
        gap: 16,
        padding: '10px 0',
        borderBottom: '1px solid var(--border-subtle)',
      }}
    >
      <span style={{ color: 'var(--text-secondary)', fontSize: 13 }}>{label}</span>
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
    <div style={{ display: 'flex', flexDirection: 'column', gap: 24 }}>
      <section className="glow-card" style={card}>
        <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center', marginBottom: 16 }}>
          <h3 style={heading}>
            <CloudDownload size={18} className="text-cyan" />
            {t(lang, '云端自动更新与分发通道', 'Cloud Auto-Update & Distribution Channel')}
          </h3>
          <span className="status-pill online">
            <span className="radar-beacon" />
            Edge CDN Active
          </span>
        </div>
        <Row label={t(lang, '当前安装版本', 'Current Client Version')}>
          <span style={{ color: '#fff', fontFamily: mono }}>v{CLIENT_VERSION}</span>
        </Row>
        <Row label={t(lang, '云端最新版本', 'Cloud Target Version')}>
          <span
            data-testid="settings-target-version"
            style={{ fontFamily: mono, color: update.hasUpdate ? 'var(--accent-neon)' : 'var(--accent-emerald)' }}
          >
            v{update.latestVersion}
          </span>
        </Row>
        <Row label={t(lang, '云更新遥测端点', 'Telemetry Endpoints')}>
          <span className="text-cyan" style={{ fontFamily: mono, fontSize: 11 }}>
            {branding.updateHostNames.join(' / ')}
          </span>
        </Row>
        <div style={{ display: 'flex', gap: 12, marginTop: 18 }}>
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
        </div>
      </section>

      <section className="glow-card" style={card}>
        <h3 style={{ ...heading, marginBottom: 16 }}>
          <Info size={18} className="text-neon" />
          {t(lang, '官方版本与企业信息', 'Official Version & Corporate Info')}
        </h3>
        <Row label={t(lang, '版本号', 'Version')}>
          <span style={{ color: 'var(--accent-neon)', fontFamily: mono }}>v{CLIENT_VERSION} (Official Release)</span>
        </Row>
        <Row label={t(lang, '所属品牌公司', 'Brand Owner')}>
          <span style={{ color: '#fff' }}>{branding.brandOwner}</span>
        </Row>
        <Row label={t(lang, '开发商信息', 'Developer')}>
          <span style={{ color: '#fff' }}>{branding.developer}</span>
        </Row>
        <p data-testid="about-paragraph" style={{ fontSize: 12, color: 'var(--text-secondary)', lineHeight: 1.6, marginBottom: 0 }}>
          {t(lang, branding.aboutZh, branding.aboutEn)}
        </p>
      </section>

      <section className="glow-card" style={card}>
        <h3 style={{ ...heading, marginBottom: 16 }}>{t(lang, '钱包安全与密钥隔离', 'Security & Key Isolation')}</h3>
        <div style={{ display: 'flex', alignItems: 'center', gap: 10, marginBottom: 10, fontSize: 13 }}>
          <span>{t(lang, '助记词密匙备份:', 'Mnemonic Backup Phrase:')}</span>
          <button
            type="button"
            data-testid="backup-reveal"
            aria-pressed={backupRevealed}
            aria-label={backupRevealed ? t(lang, '隐藏', 'Hide') : t(lang, '显示', 'Reveal')}
            title={backupRevealed ? t(lang, '隐藏', 'Hide') : t(lang, '显示', 'Reveal')}
            onClick={() => setBackupRevealed((revealed) => !revealed)}
            style={{ background: 'transparent', border: 'none', color: 'var(--accent-cyan)', cursor: 'pointer', padding: 4 }}
          >
            {backupRevealed ? <EyeOff size={16} /> : <Eye size={16} />}
          </button>
        </div>
        <div
          data-testid="backup-text"
          style={{
            background: '#0b0c10',
            fontFamily: mono,
            fontSize: 13,
            padding: 14,
            borderRadius: 8,
            border: '1px solid var(--border-subtle)',
            wordBreak: 'break-all',
            overflowWrap: 'anywhere',
            userSelect: backupRevealed ? 'text' : 'none',
          }}
        >
          {backupRevealed ? backupSecret : masked(backupSecret)}
        </div>
        <div className="text-cyan" style={{ display: 'flex', alignItems: 'center', gap: 8, marginTop: 14, fontSize: 12 }}>
          <ShieldCheck size={16} />
          {t(
            lang,
            '私钥均使用 scrypt 密钥拉伸算法并采用 AES-GCM-256 安全沙盒隔离存储在本地磁盘中。',
            'All private keys are locally isolated and encrypted using scrypt and AES-GCM-256.',
          )}
        </div>
      </section>
    </div>
  );
}
