// The pattern every chain action of the feature tabs follows: busy on, a start
// message, the work, then a success message (and a balance sync) or the
// failure prefix with the error's own text, busy off.
import { errorMessage } from '../chain/errors';
import type { PostStatus } from '../pageTypes';

export interface ActionTexts {
  start: [zh: string, en: string];
  success: [zh: string, en: string];
  failurePrefix: [zh: string, en: string];
}

export interface ActionContext {
  setBusy: (busy: boolean) => void;
  postStatus: PostStatus;
  syncBalances: () => void;
}

// Resolves with whether the work succeeded.
export async function runChainAction(
  context: ActionContext,
  texts: ActionTexts,
  work: () => Promise<unknown>,
  afterSuccess?: () => void,
): Promise<boolean> {
  context.setBusy(true);
  context.postStatus('info', ...texts.start);
  try {
    await work();
    context.postStatus('success', ...texts.success);
    afterSuccess?.();
    context.syncBalances();
    return true;
  } catch (error) {
    const message = errorMessage(error);
    context.postStatus('error', texts.failurePrefix[0] + message, texts.failurePrefix[1] + message);
    return false;
  } finally {
    context.setBusy(false);
  }
}

// A tab loader run: busy on, the loading message, the load (which never
// fails), busy off. No message follows.
export async function runTabLoad(context: Omit<ActionContext, 'syncBalances'>, texts: [zh: string, en: string], load: () => Promise<void>): Promise<void> {
  context.setBusy(true);
  context.postStatus('info', ...texts);
  try {
    await load();
  } finally {
    context.setBusy(false);
  }
}
