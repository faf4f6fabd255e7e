// Small files and stand-ins the end-to-end tests use.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// A 440 Hz tone as a WAV file, 8 kHz mono 16-bit PCM.
export function toneWav(seconds) {
  const rate = 8000;
  const samples = Math.round(rate * seconds);
  const data = Buffer.alloc(samples * 2);
  for (let i = 0; i < samples; i++) data.writeInt16LE(Math.round(8000 * Math.sin((2 * Math.PI * 440 * i) / rate)), i * 2);
  const header = Buffer.alloc(44);
  header.write('RIFF', 0);
  header.writeUInt32LE(36 + data.length, 4);
  header.write('WAVEfmt ', 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(1, 22);
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * 2, 28);
  header.writeUInt16LE(2, 32);
  header.writeUInt16LE(16, 34);
  header.write('data', 36);
  header.writeUInt32LE(data.length, 40);
  return Buffer.concat([header, data]);
}

// A default browser that only records what it is asked to open: a handler
// .desktop file in a temporary XDG_DATA_HOME and a mimeapps.list in a
// temporary XDG_CONFIG_HOME that make it the default for web addresses and for
// everything else a shell could hand over (file:, data:, javascript:, text,
// HTML, any file). Start the app with `env`; `opened()` lists the addresses in
// the order they arrived.
export function recordingBrowser() {
  const root = mkdtempSync(join(tmpdir(), 'korvel-browser-'));
  const log = join(root, 'opened.log');
  const recorder = join(root, 'record.sh');
  writeFileSync(recorder, `#!/bin/sh\nfor a in "$@"; do printf '%s\\n' "$a" >> '${log}'; done\n`, { mode: 0o755 });
  const types = [
    'x-scheme-handler/http',
    'x-scheme-handler/https',
    'x-scheme-handler/file',
    'x-scheme-handler/data',
    'x-scheme-handler/javascript',
    'text/plain',
    'text/html',
    'application/octet-stream',
    'inode/directory',
  ];
  const dataHome = join(root, 'data');
  const configHome = join(root, 'config');
  mkdirSync(join(dataHome, 'applications'), { recursive: true });
  mkdirSync(configHome);
  writeFileSync(
    join(dataHome, 'applications', 'korvel-recorder.desktop'),
    `[Desktop Entry]\nType=Application\nName=Recording browser\nExec=${recorder} %u\nMimeType=${types.join(';')};\nNoDisplay=true\n`,
  );
  writeFileSync(join(configHome, 'mimeapps.list'), `[Default Applications]\n${types.map((t) => `${t}=korvel-recorder.desktop`).join('\n')}\n`);
  return {
    env: { XDG_DATA_HOME: dataHome, XDG_CONFIG_HOME: configHome },
    opened: () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean) : []),
    dispose: () => rmSync(root, { recursive: true, force: true }),
  };
}
