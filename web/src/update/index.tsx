// Placeholder with the final interface; the update-check module replaces it.
import type { Lang, PostStatus } from '../pageTypes';

export interface UpdateController {
  hasUpdate: boolean;
  latestVersion: string;
  open: () => void;
}

export function useUpdateCheck(_postStatus: PostStatus): UpdateController {
  return { hasUpdate: false, latestVersion: '', open: () => undefined };
}

export function UpdateBadge(_props: { update: UpdateController; lang: Lang }) {
  return null;
}

export function UpdateButton(_props: { update: UpdateController; lang: Lang }) {
  return null;
}

export function UpdateDialog(_props: { update: UpdateController; lang: Lang }) {
  return null;
}
