import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { defineConfig } from 'vitest/config';
import { firstPaintCheck } from './buildChecks/firstPaint';

// Every deployment value of the page comes from the build profile (JSON), the
// same file that gives the host its settings.
const profilePath = process.env.KORVEL_PROFILE ?? resolve(__dirname, '../config/profiles/production.json');
const profile = JSON.parse(readFileSync(profilePath, 'utf8'));
delete profile.audioKeySalt; // host-only setting; it has no business in the page
// Profiles written before the received-transfers list lack the key: they read
// the list's whole bounded window, as a start at block 0 does.
profile.historyFromBlock ??= 0;
if (!Number.isSafeInteger(profile.historyFromBlock) || profile.historyFromBlock < 0) {
  throw new Error(`historyFromBlock in ${profilePath} must be a block number (a whole number from 0), not ${JSON.stringify(profile.historyFromBlock)}`);
}

export default defineConfig({
  base: '/',
  define: {
    __KORVEL_PROFILE__: JSON.stringify(profile),
  },
  esbuild: { jsx: 'automatic' },
  plugins: [firstPaintCheck()],
  build: {
    outDir: process.env.KORVEL_WEB_OUT ?? 'dist',
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rollupOptions: {
      output: {
        manualChunks(id: string) {
          if (!id.includes('node_modules')) return undefined;
          if (/node_modules\/(react|react-dom|scheduler)\//.test(id)) return 'vendor-react';
          if (/node_modules\/(ethers|@noble|@adraffy|aes-js|tslib)\//.test(id)) return 'vendor-ethers';
          if (/node_modules\/lucide-react\//.test(id)) return 'vendor-icons';
          return undefined;
        },
      },
    },
  },
  test: {
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx', 'buildChecks/**/*.test.ts'],
    environment: 'node',
  },
});
