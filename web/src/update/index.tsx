// The update check as the main screen uses it: one controller (held by the
// top-level component) that the header badge, the header button, the dialog
// and the settings card all read.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { ArrowRight, CircleCheck, CloudDownload, Sparkles, X } from 'lucide-react';
import { t, type Lang, type PostStatus } from '../pageTypes';
import { CLIENT_VERSION } from './clientVersion';
import { checkForUpdate, isBrowsableUrl, type UpdateInfo } from './manifest';
import { runInstallProgress } from './progress';

export { compareVersions } from './versions';
export {
  checkForUpdate,
  FALLBACK_RELEASE,
  UPDATE_MANIFEST_URLS,
  type UpdateInfo,
} from './manifest';
export { CLIENT_VERSION } from './clientVersion';

export interface UpdateController {
  // The last check's record; null until the first check ends.
  info: UpdateInfo | null;
  checking: boolean;
  dialogOpen: boolean;
  downloading: boolean;
  progress: number;
  hasUpdate: boolean;
  latestVersion: string;
  runUpdateCheck: () => Promise<void>;
  open: () => void;
  close: () => void;
  startUpdateDownload: () => void;
}

export function useUpdateCheck(postStatus: PostStatus): UpdateController {
  const [info, setInfo] = useState<UpdateInfo | null>(null);
  const [checking, setChecking] = useState(false);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [downloading, setDownloading] = useState(false);
  const [progress, setProgress] = useState(0);

  // The install step's timers outlive the render that started them and must
  // see the latest record and status poster.
  const infoRef = useRef(info);
  infoRef.current = info;
  const postRef = useRef(postStatus);
  postRef.current = postStatus;
  const downloadingRef = useRef(false);

  useEffect(() => {
    checkForUpdate().then(setInfo, (error: unknown) => {
      console.warn('Background update check warning:', error);
    });
  }, []);

  const runUpdateCheck = useCallback(async () => {
    setChecking(true);
    postRef.current('info', '正在连接云端节点检测版本更新...', 'Connecting to cloud node to check for updates...');
    try {
      const result = await checkForUpdate();
      setInfo(result);
      setDialogOpen(true);
      if (result.updateAvailable) {
        postRef.current(
          'quantum',
          `发现新版本 v${result.latestVersion}，已就绪`,
          `New release v${result.latestVersion} found and ready`,
        );
      } else {
        postRef.current(
          'success',
          `当前已是最新版本 (v${CLIENT_VERSION})`,
          `Current client is up to date (v${CLIENT_VERSION})`,
        );
      }
    } catch {
      postRef.current('warning', '云更新检测超时，请稍后重试', 'Cloud update check timed out, please retry later');
    } finally {
      setChecking(false);
    }
  }, []);

  const startUpdateDownload = useCallback(() => {
    if (downloadingRef.current) return;
    downloadingRef.current = true;
    setDownloading(true);
    postRef.current('info', '正在从安全节点拉取最新差量安装包...', 'Fetching latest delta package from secure node...');
    runInstallProgress(setProgress, () => {
      downloadingRef.current = false;
      setDownloading(false);
      postRef.current(
        'success',
        '更新包已成功就绪！建议前往官网或重启生效',
        'Update package ready! Visit official site or restart to apply',
      );
      const url = infoRef.current?.downloadUrl ?? '';
      // The shell hands http(s) new-window requests to the user's browser;
      // anything else from a manifest is not opened at all.
      if (url !== '' && isBrowsableUrl(url)) window.open(url, '_blank');
    });
  }, []);

  const open = useCallback(() => setDialogOpen(true), []);
  const close = useCallback(() => setDialogOpen(false), []);

  return useMemo(
    () => ({
      info,
      checking,
      dialogOpen,
      downloading,
      progress,
      hasUpdate: info?.updateAvailable ?? false,
      latestVersion: info?.latestVersion ?? CLIENT_VERSION,
      runUpdateCheck,
      open,
      close,
      startUpdateDownload,
    }),
    [info, checking, dialogOpen, downloading, progress, runUpdateCheck, open, close, startUpdateDownload],
  );
}

interface UpdateViewProps {
  update: UpdateController;
  lang: Lang;
}

export function UpdateBadge({ update, lang }: UpdateViewProps) {
  if (!update.hasUpdate) return null;
  return (
    <button
      type="button"
      className="status-pill neon"
      data-testid="update-badge"
      onClick={update.open}
      style={{ border: '1px solid var(--accent-neon)', cursor: 'pointer', fontFamily: 'inherit', whiteSpace: 'nowrap' }}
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
      style={{ display: 'inline-flex', alignItems: 'center', whiteSpace: 'nowrap' }}
    >
      <CloudDownload size={14} className={update.checking ? 'spin-animation' : undefined} />
      {t(lang, '云更新', 'Check Updates')}
    </button>
  );
}

const panelLabel = { fontSize: 12, color: 'var(--text-secondary)', marginBottom: 6 } as const;
const panelVersion = { fontFamily: 'var(--font-mono)', fontSize: 18, fontWeight: 700 } as const;

export function UpdateDialog({ update, lang }: UpdateViewProps) {
  if (!update.dialogOpen) return null;
  const available = update.hasUpdate;
  const notes = update.info?.releaseNotes ?? [];
  return (
    <div className="modal-overlay" data-testid="update-dialog">
      <div className="glow-card" style={{ width: 520, maxWidth: 'calc(100vw - 32px)', padding: 28 }}>
        <div style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', marginBottom: 20 }}>
          <div style={{ display: 'flex', alignItems: 'center', gap: 10, fontFamily: 'var(--font-display)', fontWeight: 700 }}>
            <CloudDownload size={20} className="text-cyan" />
            {t(lang, 'KORVEL 云端版本调度中心', 'KORVEL Cloud Update Center')}
          </div>
          <button
            type="button"
            aria-label="close"
            onClick={update.close}
            style={{ background: 'transparent', border: 'none', color: 'var(--text-secondary)', cursor: 'pointer' }}
          >
            <X size={18} />
          </button>
        </div>

        <div
          style={{
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'space-between',
            gap: 12,
            padding: 16,
            borderRadius: 10,
            background: 'var(--input-bg)',
            border: '1px solid var(--border-subtle)',
          }}
        >
          <div>
            <div style={panelLabel}>{t(lang, '当前安装版本', 'Current Version')}</div>
            <div style={{ ...panelVersion, color: 'var(--text-primary)' }}>v{CLIENT_VERSION}</div>
          </div>
          <ArrowRight size={18} style={{ color: 'var(--text-secondary)' }} />
          <div>
            <div style={panelLabel}>{t(lang, '云端最新版本', 'Cloud Target Version')}</div>
            <div
              data-testid="update-target-version"
              style={{ ...panelVersion, color: available ? 'var(--accent-neon)' : 'var(--accent-emerald)' }}
            >
              v{update.latestVersion}
            </div>
          </div>
          {available ? (
            <span className="status-pill neon">{t(lang, '可升级', 'Ready')}</span>
          ) : (
            <span className="status-pill online">{t(lang, '已是最新', 'Up-to-Date')}</span>
          )}
        </div>

        {notes.length > 0 && (
          <div style={{ marginTop: 20 }} data-testid="update-notes">
            <div style={{ fontSize: 13, fontWeight: 600, marginBottom: 10 }}>
              {t(lang, '版本更新亮点与安全补丁 (Release Notes):', 'Release Notes & Security Fixes:')}
            </div>
            {notes.map((note, index) => (
              <div
                key={index}
                data-testid="update-note"
                style={{ display: 'flex', alignItems: 'flex-start', gap: 8, fontSize: 13, marginBottom: 6, color: 'var(--text-secondary)' }}
              >
                <Sparkles size={12} className="text-cyan" style={{ flexShrink: 0, marginTop: 3 }} />
                <span>{note}</span>
              </div>
            ))}
          </div>
        )}

        {update.downloading && (
          <div style={{ marginTop: 16 }} data-testid="update-progress">
            <div style={{ display: 'flex', justifyContent: 'space-between', fontSize: 12, marginBottom: 6 }}>
              <span>{t(lang, '云端差量安装包下载中...', 'Downloading delta update package...')}</span>
              <span>{update.progress}%</span>
            </div>
            <div style={{ height: 6, borderRadius: 3, background: 'var(--border-subtle)', overflow: 'hidden' }}>
              <div
                style={{
                  height: '100%',
                  width: `${update.progress}%`,
                  background: 'linear-gradient(90deg, var(--accent-neon), var(--accent-cyan))',
                  transition: 'width 0.3s',
                }}
              />
            </div>
          </div>
        )}

        <div style={{ display: 'flex', justifyContent: 'flex-end', gap: 12, marginTop: 24 }}>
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
