import { describe, expect, it } from 'vitest';
import { statusLook } from './status';

describe('statusLook', () => {
  // A post may carry any text as its level; only the five levels have looks
  // of their own, and names every object inherits are no levels.
  it.each(['fatal', '', 'INFO', 'toString', 'constructor', '__proto__'])('%j looks like info', (level) => {
    expect(statusLook(level)).toBe(statusLook('info'));
  });

  it('gives each of the five levels a look of its own', () => {
    const looks = ['info', 'success', 'warning', 'error', 'quantum'].map(statusLook);
    expect(new Set(looks.map((look) => look.icon)).size).toBe(5);
    expect(new Set(looks.map((look) => look.className)).size).toBe(5);
  });
});
