// The keystore's sealing, written independently with Node's crypto: scrypt
// (N = 16384, r = 8, p = 1, 32 bytes) and AES-256-GCM with the tag appended.
import { createCipheriv, createDecipheriv, randomBytes, scryptSync } from 'node:crypto';

const SCRYPT = { N: 16384, r: 8, p: 1, maxmem: 64 * 1024 * 1024 };

export function deriveKey(password, salt) {
  return scryptSync(Buffer.from(password, 'utf8'), salt, 32, SCRYPT);
}

// plain: Buffer. Returns the three fields as lower-case hex.
export function sealBytes(plain, password, { salt = randomBytes(16), nonce = randomBytes(12) } = {}) {
  const cipher = createCipheriv('aes-256-gcm', deriveKey(password, salt), nonce);
  const body = Buffer.concat([cipher.update(plain), cipher.final()]);
  return {
    ciphertext: Buffer.concat([body, cipher.getAuthTag()]).toString('hex'),
    nonce: nonce.toString('hex'),
    salt: salt.toString('hex'),
  };
}

export function seal(secret, password, options) {
  return sealBytes(Buffer.from(secret, 'utf8'), password, options);
}

// Throws when the tag does not verify.
export function open({ ciphertext, nonce, salt }, password) {
  const sealed = Buffer.from(ciphertext, 'hex');
  const decipher = createDecipheriv('aes-256-gcm', deriveKey(password, Buffer.from(salt, 'hex')), Buffer.from(nonce, 'hex'));
  decipher.setAuthTag(sealed.subarray(sealed.length - 16));
  return Buffer.concat([decipher.update(sealed.subarray(0, sealed.length - 16)), decipher.final()]).toString('utf8');
}

// The layout the host writes: five lines, no line feed after the brace.
export function layout({ ciphertext, nonce, salt }) {
  return `{\n  "ciphertext": "${ciphertext}",\n  "nonce": "${nonce}",\n  "salt": "${salt}"\n}`;
}
