import { describe, expect, it } from 'vitest';
import { documentScripts, firstPaintViolations, type ChunkFacts } from './firstPaint';

const ETHERS = '/w/node_modules/ethers/lib.esm/index.js';
const chunk = (fileName: string, imports: string[], moduleIds: string[], isEntry = false): ChunkFacts => ({
  fileName,
  isEntry,
  imports,
  moduleIds,
});

const HTML = (...preloads: string[]) =>
  `<script type="module" crossorigin src="/assets/index.js"></script>` +
  preloads.map((href) => `<link rel="modulepreload" crossorigin href="/${href}">`).join('') +
  `<link rel="stylesheet" href="/assets/index.css">`;

describe('first paint check', () => {
  it('reads the module scripts and preloads the document loads, not its style sheets', () => {
    expect(documentScripts(HTML('assets/vendor-react.js'))).toEqual(['assets/index.js', 'assets/vendor-react.js']);
  });

  const lazyEthers = [
    chunk('assets/index.js', ['assets/vendor-react.js'], ['/w/src/main.tsx'], true),
    chunk('assets/vendor-react.js', [], ['/w/node_modules/react/index.js']),
    chunk('assets/derive.js', ['assets/vendor-ethers.js'], ['/w/src/onboarding/derive.ts']),
    chunk('assets/vendor-ethers.js', [], [ETHERS]),
  ];

  it.each([
    { name: 'ethers only behind a dynamic import', chunks: lazyEthers, html: HTML('assets/vendor-react.js'), found: [] },
    {
      name: 'the document preloads the ethers chunk',
      chunks: lazyEthers,
      html: HTML('assets/vendor-react.js', 'assets/vendor-ethers.js'),
      found: [`assets/vendor-ethers.js holds ${ETHERS}`],
    },
    {
      name: 'the entry reaches ethers through a shared chunk',
      chunks: [
        chunk('assets/index.js', ['assets/shared.js'], ['/w/src/main.tsx'], true),
        chunk('assets/shared.js', ['assets/vendor-ethers.js'], ['/w/src/chain/errors.ts']),
        chunk('assets/vendor-ethers.js', [], [ETHERS, '/w/node_modules/@noble/curves/secp256k1.js']),
      ],
      html: HTML(),
      found: [`assets/vendor-ethers.js holds ${ETHERS}`, 'assets/vendor-ethers.js holds /w/node_modules/@noble/curves/secp256k1.js'],
    },
    {
      name: 'ethers bundled into the entry itself',
      chunks: [chunk('assets/index.js', [], ['/w/src/main.tsx', ETHERS], true)],
      html: HTML(),
      found: [`assets/index.js holds ${ETHERS}`],
    },
  ])('$name', ({ chunks, html, found }) => {
    expect(firstPaintViolations(chunks, html)).toEqual(found);
  });
});
