// The update check's state as the main screen uses it: one controller (held
// by the top-level component) that the header badge, the header button, the
// dialog and the settings card all read. The manifest reader itself is a part
// of the page that loads after the first paint.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { afterNextPaint, loadUpdateCheck } from '../lazyParts';
import type { PostStatus } from '../pageTypes';
import { CLIENT_VERSION } from './clientVersion';
import type { UpdateInfo } from './manifest';
import { runInstallProgress } from './progress';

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

  // The background check starts with the page, as soon as the first screen
  // has painted (the manifest reader loads only then).
  useEffect(() => {
    afterNextPaint(() => {
      loadUpdateCheck()
        .then((check) => check.checkForUpdate())
        .then(setInfo, (error: unknown) => {
          console.warn('Background update check warning:', error);
        });
    });
  }, []);

  const runUpdateCheck = useCallback(async () => {
    setChecking(true);
    postRef.current('info', '正在连接云端节点检测版本更新...', 'Connecting to cloud node to check for updates...');
    try {
      const result = await (await loadUpdateCheck()).checkForUpdate();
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
    runInstallProgress(setProgress, async () => {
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
      if (url !== '' && (await loadUpdateCheck()).isBrowsableUrl(url)) window.open(url, '_blank');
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

