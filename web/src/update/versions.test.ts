import { describe, expect, it } from 'vitest';
import { compareVersions } from './versions';

describe('compareVersions', () => {
  it.each([
    ['v1.4.1', '1.4.0', 1],
    ['1.4', '1.4.0', 0],
    ['1.10.0', '1.9.9', 1],
    ['1.9.9', '1.10.0', -1],
    ['1.5.0-beta', '1.4.0', 1],
    ['1.4.0-beta', '1.4.0', 0],
    ['1.4.0', '1.4.0', 0],
    ['10rc1.0', '9.9', 1],
    ['  1.5.0  ', '1.4.0', 1],
    // the "v" is looked for before trimming: " v1.5.0" reads as 0.5.0
    [' v1.5.0', '1.4.0', -1],
    ['v 1.5.0', '1.4.0', 1],
    ['V1.5.0', '1.4.0', -1],
    ['vv1.5.0', '1.4.0', -1],
    ['', '1.4.0', -1],
    ['1.4.0.1', '1.4.0', 1],
    ['1.-1', '1.0', -1],
    ['x.y.z', '0.0.0', 0],
  ])('compareVersions(%j, %j) is %d', (a, b, expected) => {
    expect(compareVersions(a, b)).toBe(expected);
  });
});
