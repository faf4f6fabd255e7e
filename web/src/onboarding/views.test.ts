import { describe, expect, it } from 'vitest';
import { chooseView } from './views';
import { headerAddress } from './address';

describe('chooseView', () => {
  it.each([
    [{ walletExists: false, generatedPhrase: '', importMode: false }, 'welcome'],
    [{ walletExists: false, generatedPhrase: 'w1 w2', importMode: false }, 'backup'],
    [{ walletExists: false, generatedPhrase: '', importMode: true }, 'import'],
    // a keystore found late still wins over any form
    [{ walletExists: true, generatedPhrase: 'w1 w2', importMode: false }, 'unlock'],
    [{ walletExists: true, generatedPhrase: '', importMode: true }, 'unlock'],
    [{ walletExists: true, generatedPhrase: '', importMode: false }, 'unlock'],
  ] as const)('%j -> %s', (inputs, view) => {
    expect(chooseView(inputs)).toBe(view);
  });
});

describe('headerAddress', () => {
  it.each([
    ['0x9858EfFD232B4033E47d90003D41EC34EcaEda94', '0x9858EfFD...EcaEda94'],
    ['', 'Not derived'],
  ])('%j -> %s', (address, shown) => {
    expect(headerAddress(address)).toBe(shown);
  });
});
