// Placeholder with the final interface; the feature module replaces it.
import type { TabProps } from '../../pageTypes';

export function GovernanceTab(_props: TabProps) {
  return null;
}
