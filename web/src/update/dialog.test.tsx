import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { fallbackRelease, readManifest, type UpdateInfo } from './manifest';
import { UpdateDialog } from './index';

// The open dialog for a release record, as the page draws it.
function dialogFor(info: UpdateInfo): string {
  return renderToStaticMarkup(
    <UpdateDialog
      lang="en"
      update={{
        info,
        checking: false,
        dialogOpen: true,
        downloading: false,
        progress: 0,
        hasUpdate: info.updateAvailable,
        latestVersion: info.latestVersion,
        runUpdateCheck: async () => undefined,
        open: () => undefined,
        close: () => undefined,
        startUpdateDownload: () => undefined,
      }}
    />,
  );
}

const fromManifest = (manifest: unknown) => dialogFor(readManifest(manifest, '2031-01-02', 'linux-x86_64'));
const noteCount = (html: string) => html.match(/data-testid="update-note"/g)?.length ?? 0;

describe('the update dialog release notes', () => {
  it.each([
    ['an empty list', { version: '1.5.0', notes: [] }],
    ['an empty text', { version: '1.5.0', notes: '' }],
    ['a list of no texts', { version: '1.5.0', notes: [1, null, { note: 'x' }] }],
  ])('show nothing for %s, heading included', (_name, manifest) => {
    const html = fromManifest(manifest);
    expect(html).toContain('data-testid="update-dialog"');
    expect(html).not.toContain('Release Notes');
    expect(noteCount(html)).toBe(0);
  });

  it('list each text note under the heading, and only the texts', () => {
    const html = fromManifest({ version: '1.5.0', notes: ['first', 7, 'second'] });
    expect(html).toContain('Release Notes &amp; Security Fixes:');
    expect(noteCount(html)).toBe(2);
    expect(html).toMatch(/first.*second/);
  });

  it('are the built-in ones when no manifest could be read', () => {
    expect(noteCount(dialogFor(fallbackRelease()))).toBe(5);
  });
});
