// The keystore against an independent implementation (Node's scrypt and
// AES-256-GCM): what the host seals opens in Node, what Node seals opens in the
// host; and the host's recovery phrases are valid BIP-39 phrases to ethers.
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { hostSession as runHost } from '../../support/hostctl.mjs';
import { layout, open, seal } from './node-keystore.mjs';

const { Mnemonic } = createRequire(resolve('web/package.json'))('ethers');

const MIGRATION = 'Migration: Detected old plain JSON keystore. Upgrading and encrypting with Windows DPAPI...';

const work = mkdtempSync(join(tmpdir(), 'korvel-keystore-crosscheck-'));
after(() => rmSync(work, { recursive: true, force: true }));
let homes = 0;
const freshHome = () => join(work, `home-${++homes}`);


const SECRETS = [
  ['recovery phrase', 'legal winner thank year wave sausage worth useful legal winner thank yellow', 'pw'],
  ['private key, non-ASCII password', `0x${'4c0883a69102937d6231471b5dbb6204fe5129617082792ae468d01a3f362318'}`, 'pässwort 🔑'],
  ['empty text and password', '', ''],
  ['spaces, line breaks, CJK', '  助记词\n\tline two 🎵 ', ' '],
];

for (const [name, secret, password] of SECRETS) {
  test(`host-sealed keystore opens in Node: ${name}`, () => {
    const home = freshHome();
    const { answers } = runHost(home, [['create_wallet', { mnemonic: secret, password }]]);
    assert.deepEqual(answers, [{ ok: 'Wallet created successfully' }]);
    const text = readFileSync(join(home, '.korvel', 'wallet.json'), 'utf8');
    const digits = 2 * (Buffer.byteLength(secret, 'utf8') + 16);
    assert.match(text, new RegExp(`^\\{\\n  "ciphertext": "[0-9a-f]{${digits}}",\\n  "nonce": "[0-9a-f]{24}",\\n  "salt": "[0-9a-f]{32}"\\n\\}$`));
    assert.equal(open(JSON.parse(text), password), secret);
  });

  test(`Node-sealed keystore opens in the host: ${name}`, () => {
    const home = freshHome();
    mkdirSync(join(home, '.korvel'), { recursive: true });
    writeFileSync(join(home, '.korvel', 'wallet.json'), layout(seal(secret, password)));
    const { answers, diagnostics } = runHost(home, [['unlock_wallet', { password }]]);
    assert.deepEqual(answers, [{ ok: secret }]);
    assert.deepEqual(diagnostics, [MIGRATION]);
  });
}

test('the host reads the other forms a keystore may take, and refuses a wrong password', () => {
  const secret = 'zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo wrong';
  const record = seal(secret, 'pw');
  const upper = Object.fromEntries(Object.entries(record).map(([k, v]) => [k, v.toUpperCase()]));
  const forms = [
    ['array of three strings', JSON.stringify([record.ciphertext, record.nonce, record.salt]), secret],
    ['keys reordered, upper case, extra key, white space', `\r\n\t${JSON.stringify({ salt: upper.salt, v: 3, nonce: upper.nonce, ciphertext: upper.ciphertext })} `, secret],
  ];
  for (const [name, text, expected] of forms) {
    const home = freshHome();
    mkdirSync(join(home, '.korvel'), { recursive: true });
    writeFileSync(join(home, '.korvel', 'wallet.json'), text);
    const { answers, diagnostics } = runHost(home, [['unlock_wallet', { password: 'pw' }], ['unlock_wallet', { password: 'PW' }]]);
    assert.deepEqual(answers, [{ ok: expected }, { error: 'Incorrect password or corrupted file' }], name);
    assert.deepEqual(diagnostics, [], `${name}: not an unprotected keystore`);
    assert.equal(readFileSync(join(home, '.korvel', 'wallet.json'), 'utf8'), text, `${name}: left as it was`);
  }
});

test('generated recovery phrases are valid BIP-39 phrases to ethers', () => {
  const { answers } = runHost(freshHome(), Array.from({ length: 24 }, () => ['generate_mnemonic', {}]));
  const phrases = answers.map((answer) => answer.ok);
  for (const phrase of phrases) {
    assert.match(phrase, /^[a-z]+( [a-z]+){11}$/);
    assert.ok(Mnemonic.isValidMnemonic(phrase), phrase);
  }
  assert.equal(new Set(phrases).size, phrases.length);
});
