// Placeholder with the final interface; the feature module replaces it.
import type { TabProps } from '../../pageTypes';

export function FaucetTab(_props: TabProps) {
  return null;
}
