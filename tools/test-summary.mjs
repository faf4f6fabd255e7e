#!/usr/bin/env node
// Adds up every JUnit XML report in a folder and prints the closing line
// "N passed, M failed[, K skipped]". Exits 1 when anything failed.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

const dir = process.argv[2];
let passed = 0;
let failed = 0;
let skipped = 0;
const failures = [];
for (const name of readdirSync(dir).filter((f) => f.endsWith('.xml')).sort()) {
  const xml = readFileSync(join(dir, name), 'utf8');
  const re = /<testcase\b([^>]*?)(\/>|>([\s\S]*?)<\/testcase>)/g;
  for (let m; (m = re.exec(xml)); ) {
    const attrs = m[1];
    const body = m[3] ?? '';
    if (/<failure\b|<error\b/.test(body)) {
      failed++;
      const caseName = /\bname="([^"]*)"/.exec(attrs)?.[1] ?? '?';
      const className = /\bclassname="([^"]*)"/.exec(attrs)?.[1] ?? name;
      failures.push(`${className} > ${caseName}`);
    } else if (/<skipped\b/.test(body) || /\bresult="skipped"|\bstatus="notrun"/.test(attrs)) {
      skipped++;
    } else {
      passed++;
    }
  }
}
if (failures.length) {
  console.log('\nFailed:');
  for (const f of failures) console.log(`  ${f}`);
}
console.log(`${passed} passed, ${failed} failed${skipped ? `, ${skipped} skipped` : ''}`);
process.exit(failed ? 1 : 0);
