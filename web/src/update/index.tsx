// The update check as the main screen uses it: one controller (held by the
// top-level component) that the header badge, the header button, the dialog
// and the settings card all read.
import { ArrowRight, CircleCheck, CloudDownload, Sparkles, X } from 'lucide-react';
import { t, type Lang } from '../pageTypes';
import { CLIENT_VERSION } from './clientVersion';
import type { UpdateController } from './controller';
import { InsetPanel } from '../ui/Card';
import styles from './update.module.css';

export { compareVersions } from './versions';
export type { UpdateInfo } from './manifest';
export { useUpdateCheck, type UpdateController } from './controller';
export { CLIENT_VERSION } from './clientVersion';

interface UpdateViewProps {
  update: UpdateController;
  lang: Lang;
}

export function UpdateBadge({ update, lang }: UpdateViewProps) {
  if (!update.hasUpdate) return null;
  return (
    <button
      type="button"
      className={`status-pill neon ${styles.badge}`}
      data-testid="update-badge"
      onClick={update.open}
    >
      <Sparkles size={12} />
      {t(lang, `发现新版本 v${update.latestVersion}`, `New build v${update.latestVersion}`)}
    </button>
  );
}

export function UpdateButton({ update, lang }: UpdateViewProps) {
  return (
    <button
      type="button"
      className="btn-secondary"
      data-testid="update-check-button"
      onClick={() => void update.runUpdateCheck()}
    >
      <CloudDownload size={14} className={update.checking ? 'spin-animation' : undefined} />
      {t(lang, '云更新', 'Check Updates')}
    </button>
  );
}

export function UpdateDialog({ update, lang }: UpdateViewProps) {
  if (!update.dialogOpen) return null;
  const available = update.hasUpdate;
  const notes = update.info?.releaseNotes ?? [];
  return (
    <div className="modal-overlay" data-testid="update-dialog">
      <div className={`glow-card ${styles.dialog}`}>
        <div className={styles.head}>
          <div className={styles.title}>
            <CloudDownload size={20} className="text-cyan" />
            {t(lang, 'KORVEL 云端版本调度中心', 'KORVEL Cloud Update Center')}
          </div>
          <button type="button" className="icon-button" aria-label="close" onClick={update.close}>
            <X size={18} />
          </button>
        </div>

        <InsetPanel className={styles.versions}>
          <div>
            <div className={styles.versionLabel}>{t(lang, '当前安装版本', 'Current Version')}</div>
            <div className={styles.version}>v{CLIENT_VERSION}</div>
          </div>
          <ArrowRight size={18} className="secondary-text" />
          <div>
            <div className={styles.versionLabel}>{t(lang, '云端最新版本', 'Cloud Target Version')}</div>
            <div data-testid="update-target-version" className={`${styles.version} ${available ? 'version-newer' : 'version-current'}`}>
              v{update.latestVersion}
            </div>
          </div>
          {available ? (
            <span className="status-pill neon">{t(lang, '可升级', 'Ready')}</span>
          ) : (
            <span className="status-pill online">{t(lang, '已是最新', 'Up-to-Date')}</span>
          )}
        </InsetPanel>

        {notes.length > 0 && (
          <div className={styles.notes} data-testid="update-notes">
            <div className={styles.notesTitle}>
              {t(lang, '版本更新亮点与安全补丁 (Release Notes):', 'Release Notes & Security Fixes:')}
            </div>
            {notes.map((note, index) => (
              <div key={index} data-testid="update-note" className={styles.note}>
                <Sparkles size={12} className={`text-cyan ${styles.noteIcon}`} />
                <span>{note}</span>
              </div>
            ))}
          </div>
        )}

        {update.downloading && (
          <div className={styles.progress} data-testid="update-progress">
            <div className={styles.progressHead}>
              <span>{t(lang, '云端差量安装包下载中...', 'Downloading delta update package...')}</span>
              <span>{update.progress}%</span>
            </div>
            <div className={styles.progressTrack}>
              <div className={styles.progressBar} style={{ width: `${update.progress}%` }} />
            </div>
          </div>
        )}

        <div className={styles.actions}>
          <button type="button" className="btn-secondary" onClick={update.close}>
            {t(lang, '稍后提醒', 'Dismiss')}
          </button>
          {available ? (
            <button
              type="button"
              className="btn-primary"
              data-testid="update-install"
              disabled={update.downloading}
              onClick={update.startUpdateDownload}
            >
              <CloudDownload size={16} />
              {update.downloading ? t(lang, '正在调度更新...', 'Updating...') : t(lang, '立即一键升级', 'Install Update')}
            </button>
          ) : (
            <button type="button" className="btn-primary" onClick={update.close}>
              <CircleCheck size={16} />
              {t(lang, '确定 (已是最新版)', 'OK (Up to date)')}
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
