// Placeholder with the final interface; the feature module replaces it.
import type { TabProps } from '../../pageTypes';

export function StakingTab(_props: TabProps) {
  return null;
}
