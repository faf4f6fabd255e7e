// A build check: the page's first screen must paint without the chain
// library. The chunks that load before the first paint are the document's
// own script and module preloads and everything those import statically; none
// of them may hold a module of the libraries listed here. Dynamic imports are
// fine: they run after the first paint.
import type { Plugin, Rollup } from 'vite';

// Libraries the first screen does without (matched against module paths).
export const NOT_BEFORE_FIRST_PAINT: readonly RegExp[] = [/\/node_modules\/(ethers|@noble|@adraffy|aes-js)\//];

export interface ChunkFacts {
  fileName: string;
  isEntry: boolean;
  imports: readonly string[]; // static imports, by file name
  moduleIds: readonly string[];
}

// Script files the document loads by itself: module scripts and preloads.
export function documentScripts(html: string): string[] {
  const found: string[] = [];
  for (const match of html.matchAll(/<(?:script|link)\b[^>]*>/g)) {
    const tag = match[0];
    const isScript = tag.startsWith('<script');
    if (!isScript && !/\brel=["']?modulepreload\b/.test(tag)) continue;
    const url = /\b(?:src|href)=["']?([^"'\s>]+)/.exec(tag)?.[1];
    if (url) found.push(url.replace(/^\//, ''));
  }
  return found;
}

// The chunks that load before the first paint: the entry chunks and those the
// document names, with their static imports, transitively.
export function firstPaintChunks(chunks: readonly ChunkFacts[], html: string): ChunkFacts[] {
  const byName = new Map(chunks.map((chunk) => [chunk.fileName, chunk]));
  const named = new Set(documentScripts(html));
  const queue = chunks.filter((chunk) => chunk.isEntry || named.has(chunk.fileName));
  const seen = new Set(queue.map((chunk) => chunk.fileName));
  for (let i = 0; i < queue.length; i += 1) {
    for (const name of queue[i].imports) {
      const next = byName.get(name);
      if (next && !seen.has(name)) {
        seen.add(name);
        queue.push(next);
      }
    }
  }
  return queue;
}

// One line per module that would load before the first paint although it
// must not; empty when the split holds.
export function firstPaintViolations(chunks: readonly ChunkFacts[], html: string): string[] {
  return firstPaintChunks(chunks, html).flatMap((chunk) =>
    chunk.moduleIds
      .filter((id) => NOT_BEFORE_FIRST_PAINT.some((pattern) => pattern.test(id)))
      .map((id) => `${chunk.fileName} holds ${id}`),
  );
}

// The Vite plugin: fails the build on a violation.
export function firstPaintCheck(): Plugin {
  return {
    name: 'korvel-first-paint-check',
    apply: 'build',
    enforce: 'post',
    generateBundle(_options, bundle: Rollup.OutputBundle) {
      const chunks: ChunkFacts[] = [];
      let html = '';
      for (const output of Object.values(bundle)) {
        if (output.type === 'chunk') {
          chunks.push({ fileName: output.fileName, isEntry: output.isEntry, imports: output.imports, moduleIds: output.moduleIds });
        } else if (output.fileName === 'index.html') {
          html = String(output.source);
        }
      }
      if (html === '') this.error('first paint check: the build emitted no index.html');
      const violations = firstPaintViolations(chunks, html);
      if (violations.length > 0) {
        this.error(`the first screen would load the chain library before its first paint:\n  ${violations.join('\n  ')}`);
      }
    },
  };
}
