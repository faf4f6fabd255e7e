// Release numbers as the manifest hosts write them: dotted parts, maybe a
// leading "v", maybe suffixes such as "-beta" or "rc1" that count for nothing.

// Reads the leading integer of one dotted part the way a lenient integer
// parser does: whitespace skipped, optional sign, digits up to the first
// other character; no digits at all counts as 0.
function partValue(part: string): number {
  const value = Number.parseInt(part, 10);
  return Number.isNaN(value) ? 0 : value;
}

function versionParts(text: string): number[] {
  // The "v" is looked for before trimming, so " v1.5.0" keeps its "v" and its
  // first part reads as 0.
  const withoutV = text.startsWith('v') ? text.slice(1) : text;
  return withoutV.trim().split('.').map(partValue);
}

// 1 when a is the later release, -1 when b is, 0 when they are the same.
export function compareVersions(a: string, b: string): number {
  const left = versionParts(a);
  const right = versionParts(b);
  const length = Math.max(left.length, right.length);
  for (let i = 0; i < length; i += 1) {
    const x = left[i] ?? 0;
    const y = right[i] ?? 0;
    if (x > y) return 1;
    if (x < y) return -1;
  }
  return 0;
}
