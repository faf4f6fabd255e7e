// The main web host's download page: names the release that the host's
// manifest announces and links its installers.
const escapeHtml = (text) =>
  String(text).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);

export function downloadPage(manifest) {
  const version = typeof manifest?.version === 'string' && manifest.version ? manifest.version : 'unknown';
  const platforms = manifest && typeof manifest.platforms === 'object' && manifest.platforms ? manifest.platforms : {};
  const links = Object.entries(platforms)
    .filter(([, entry]) => entry && typeof entry.url === 'string')
    .map(([name, entry]) => `<li>${escapeHtml(name)}: <code>${escapeHtml(entry.url)}</code></li>`)
    .join('\n');
  return `<!doctype html>
<html lang="en">
<head><meta charset="utf-8"><title>KORVEL Desktop Wallet downloads (devnet)</title></head>
<body>
<h1>KORVEL Desktop Wallet</h1>
<p>Latest release: v${escapeHtml(version)}</p>
<p>This is the local development network. No installer is published here; the addresses below are what the release manifest announces.</p>
<ul>
${links || '<li>no platform entries</li>'}
</ul>
</body>
</html>
`;
}
