// The release manifest the product's web hosts publish, and the check that
// reads it. Nothing here ever reports a failure: unreadable hosts fall through
// to the next address and finally to the built-in release record.
import { compareVersions } from './versions';
import { CLIENT_VERSION } from './clientVersion';

export interface UpdateInfo {
  updateAvailable: boolean;
  currentVersion: string;
  latestVersion: string;
  releaseDate: string;
  releaseNotes: string[];
  channel: string;
  downloadUrl: string;
  mandatory: boolean;
}

const profile = __KORVEL_PROFILE__;

export const UPDATE_MANIFEST_URLS: readonly string[] = [
  `${profile.mainWebHost}/download/desktop/latest.json`,
  `${profile.apiHost}/api/desktop/latest.json`,
];

export const DOWNLOAD_PAGE_URL = `${profile.mainWebHost}/download/desktop/`;

export const FALLBACK_RELEASE: UpdateInfo = Object.freeze({
  updateAvailable: false,
  currentVersion: CLIENT_VERSION,
  latestVersion: '1.4.0',
  releaseDate: '2026-09-12',
  releaseNotes: Object.freeze([
    '全面校准至 V1.4.0 官方稳定发布版',
    '完全禁用所有 Emoji，全面升级工业级矢量图标系统 (Lucide-React)',
    '集成云端版本自动检测与差量更新调度引擎',
    '增强多节点 RPC (宿迁/香港/东京) 毫秒级延迟遥测与自动故障转移',
    '提升深空黑曜石与霓虹极光玻璃拟态微交互，优化物理弹簧反馈',
  ]) as string[],
  channel: 'stable',
  // The program runs on Linux only, so the built-in record points at the
  // download page, never at a Windows installer.
  downloadUrl: `${profile.mainWebHost}/download/desktop/`,
  mandatory: false,
});

// Only the head of the response is raced against this; a body that trickles
// in slowly is waited for.
export const MANIFEST_HEAD_TIMEOUT_MS = 3500;

export class UnreadableManifest extends Error {}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// A present member of the wrong type means the host publishes something we do
// not understand, so the next host gets its turn. JSON null is no value, the
// same as a missing member.
function optionalText(manifest: Record<string, unknown>, name: string): string {
  const value = manifest[name];
  if (value === undefined || value === null) return '';
  if (typeof value !== 'string') throw new UnreadableManifest(`manifest ${name} is not a text`);
  return value;
}

function readNotes(notes: unknown): string[] {
  // Non-text list entries are dropped: the dialog can only draw texts.
  if (Array.isArray(notes)) return notes.filter((note): note is string => typeof note === 'string');
  if (typeof notes === 'string') return notes.split('\n').filter((line) => line !== '');
  return [...FALLBACK_RELEASE.releaseNotes];
}

// The manifest's platform key of the system the page runs on: "linux-" and
// the machine name the web view reports ("Linux x86_64" gives linux-x86_64).
// The program is built for Linux only; an unreadable report means the
// architecture of the published package, x86_64.
export function runningPlatform(reported: string = globalThis.navigator?.platform ?? ''): string {
  const machine = /^Linux\s+(\S+)/.exec(reported.trim())?.[1];
  return `linux-${machine ?? 'x86_64'}`;
}

// The entry of the running platform, else the download page, where the user
// picks what fits: another system's installer is never offered.
function readDownloadUrl(platforms: unknown, platform: string): string {
  if (isPlainObject(platforms) && Object.hasOwn(platforms, platform)) {
    const entry = platforms[platform];
    if (isPlainObject(entry) && typeof entry.url === 'string' && entry.url !== '') return entry.url;
  }
  return DOWNLOAD_PAGE_URL;
}

export function todayUtc(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}

// Builds the release record from a parsed manifest body, completing it member
// by member with the defaults (a body that is JSON but no object has no
// members, so it gives the defaults throughout); throws UnreadableManifest
// when `version` or `pub_date` is of another type than text.
export function readManifest(body: unknown, today: string, platform: string = runningPlatform()): UpdateInfo {
  const manifest: Record<string, unknown> = isPlainObject(body) ? body : {};
  const version = optionalText(manifest, 'version');
  const pubDate = optionalText(manifest, 'pub_date');
  const latestVersion = version === '' ? CLIENT_VERSION : version;
  return {
    updateAvailable: compareVersions(latestVersion, CLIENT_VERSION) > 0,
    currentVersion: CLIENT_VERSION,
    latestVersion,
    releaseDate: pubDate === '' ? today : pubDate.slice(0, 10),
    releaseNotes: readNotes(manifest.notes),
    channel: 'stable',
    downloadUrl: readDownloadUrl(manifest.platforms, platform),
    mandatory: Boolean(manifest.mandatory),
  };
}

export function fallbackRelease(): UpdateInfo {
  return {
    ...FALLBACK_RELEASE,
    releaseNotes: [...FALLBACK_RELEASE.releaseNotes],
    currentVersion: CLIENT_VERSION,
    updateAvailable: compareVersions(FALLBACK_RELEASE.latestVersion, CLIENT_VERSION) > 0,
  };
}

export interface CheckOptions {
  urls?: readonly string[];
  headTimeoutMs?: number;
  fetchImpl?: typeof fetch;
  now?: () => Date;
}

async function fetchManifest(url: string, headTimeoutMs: number, fetchImpl: typeof fetch): Promise<Response> {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), headTimeoutMs);
  try {
    return await fetchImpl(url, { headers: { Accept: 'application/json' }, signal: abort.signal });
  } finally {
    clearTimeout(timer);
  }
}

export async function checkForUpdate(options: CheckOptions = {}): Promise<UpdateInfo> {
  const urls = options.urls ?? UPDATE_MANIFEST_URLS;
  const headTimeoutMs = options.headTimeoutMs ?? MANIFEST_HEAD_TIMEOUT_MS;
  const fetchImpl = options.fetchImpl ?? fetch;
  const now = options.now ?? (() => new Date());
  for (const url of urls) {
    try {
      const response = await fetchManifest(url, headTimeoutMs, fetchImpl);
      if (response.status < 200 || response.status > 299) continue;
      const body: unknown = JSON.parse(await response.text());
      return readManifest(body, todayUtc(now()));
    } catch {
      // Unreachable host, head too slow, body not JSON or not a manifest:
      // the next host may do better.
    }
  }
  return fallbackRelease();
}

// The download address is handed to the user's browser, so only web
// addresses are passed on.
export function isBrowsableUrl(url: string): boolean {
  try {
    const parsed = new URL(url);
    return parsed.protocol === 'http:' || parsed.protocol === 'https:';
  } catch {
    return false;
  }
}
