// What the page benchmarks read from /proc about the wallet's processes: the
// program and everything it started (the web engine's web and network
// processes, and any helper a sandbox adds), their memory and their CPU time.
import { readdirSync, readFileSync } from 'node:fs';

function readText(path) {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return null; // the process ended meanwhile
  }
}

// [pid, parent pid, command name] of every process.
function allProcesses() {
  const found = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const stat = readText(`/proc/${name}/stat`);
    if (stat === null) continue;
    // The command name may hold spaces and parentheses: fields follow the last ')'.
    const close = stat.lastIndexOf(')');
    const parent = Number(stat.slice(close + 2).split(' ')[1]);
    found.push([Number(name), parent, stat.slice(stat.indexOf('(') + 1, close)]);
  }
  return found;
}

// The process and all its descendants.
export function processTree(root) {
  const all = allProcesses();
  const tree = [root];
  for (let i = 0; i < tree.length; i += 1) {
    for (const [pid, parent] of all) if (parent === tree[i]) tree.push(pid);
  }
  return tree;
}

export function processName(pid) {
  return (readText(`/proc/${pid}/comm`) ?? '?').trim();
}

// The window program started for `home`: a process named like the wallet
// whose environment carries that HOME (WebDriver starts it, so it is not a
// child of the benchmark).
export function appPidForHome(home, namePrefix = 'korvel-desktop') {
  for (const [pid, , name] of allProcesses()) {
    if (!name.startsWith(namePrefix.slice(0, 15))) continue;
    const environment = readText(`/proc/${pid}/environ`);
    if (environment?.split('\0').includes(`HOME=${home}`)) return pid;
  }
  throw new Error(`no wallet process for HOME=${home}`);
}

// Proportional set size of one process, KiB.
export function pssKib(pid) {
  const rollup = readText(`/proc/${pid}/smaps_rollup`) ?? '';
  return Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
}

export function treePssKib(root) {
  return processTree(root).reduce((sum, pid) => sum + pssKib(pid), 0);
}

// CPU time (user and system, all threads) of every process in the tree, in
// clock ticks.
export function treeCpuTicks(root) {
  let ticks = 0;
  for (const pid of processTree(root)) {
    const stat = readText(`/proc/${pid}/stat`);
    if (stat === null) continue;
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    ticks += Number(fields[11]) + Number(fields[12]);
  }
  return ticks;
}

export const CLOCK_TICKS_PER_SECOND = 100;

// Where a process's memory lies, PSS KiB per kind of mapping: the anonymous
// memory (script heap, layout and style data, decoded images, pixel buffers,
// the allocator's heap), the code of the web engine and its libraries, the GL
// stack (Mesa, LLVM, the DRI drivers), mapped font files and shared memory
// (frame buffers and messages between the processes).
export function memoryBreakdown(pid) {
  const kinds = { anonymous: 0, 'web engine': 0, 'GL stack': 0, fonts: 0, 'shared memory': 0, 'other libraries': 0 };
  const smaps = readText(`/proc/${pid}/smaps`) ?? '';
  let kind = 'anonymous';
  for (const line of smaps.split('\n')) {
    const mapping = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (mapping) {
      kind = kindOf(mapping[1]);
      continue;
    }
    const pss = /^Pss:\s+(\d+) kB/.exec(line);
    if (pss) kinds[kind] += Number(pss[1]);
  }
  return kinds;
}

function kindOf(path) {
  if (path === '' || path.startsWith('[heap]') || path.startsWith('[stack') || path.startsWith('[anon')) return 'anonymous';
  if (/memfd:|\/dev\/shm|SYSV|\/dev\/dri/.test(path)) return 'shared memory';
  if (/\/fonts\/|\.(ttf|ttc|otf|woff2?)$/i.test(path)) return 'fonts';
  if (/libLLVM|libgallium|\/dri\/|mesa|libGL|libEGL|libgbm|libglapi|libepoxy|libdrm/.test(path)) return 'GL stack';
  if (/webkit|javascriptcore/i.test(path)) return 'web engine';
  return 'other libraries';
}

// One line per process of the tree: name, PSS and its breakdown, in MiB.
export function describeMemory(root) {
  const mib = (kib) => (kib / 1024).toFixed(1);
  return processTree(root).map((pid) => {
    const kinds = memoryBreakdown(pid);
    const parts = Object.entries(kinds)
      .filter(([, kib]) => kib >= 512)
      .map(([kind, kib]) => `${kind} ${mib(kib)}`);
    return `${processName(pid)} ${mib(pssKib(pid))} MiB (${parts.join(', ')})`;
  });
}

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
