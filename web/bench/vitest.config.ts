// Benchmarks of the page that need the devnet: run through vitest so that
// they use the page's modules as built (profile define included).
import { defineConfig } from 'vitest/config';
import base from '../vite.config';

export default defineConfig({
  ...base,
  test: { ...base.test, include: ['bench/**/*.bench.ts'], testTimeout: 120_000 },
});
