import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BEACON_SELECTOR, PAUSED_CLASS, PING_PERIOD_MS, PING_QUARTERS, startMotion } from './motion';

// A window and document with the few members startMotion uses, whose focus,
// visibility and motion preference the test sets.
function fakeWindow({ reduced = false } = {}) {
  const state = { hidden: false, focused: true };
  const classes = new Set<string>();
  const root = { classList: { toggle: (name: string, on: boolean) => (on ? classes.add(name) : classes.delete(name)) } };
  // Each beacon counts the writes to its step: every one costs a repaint.
  let writes = 0;
  const beacon = () => {
    let ping: string | undefined;
    return {
      dataset: {
        get ping() {
          return ping;
        },
        set ping(step: string | undefined) {
          writes += 1;
          ping = step;
        },
      },
    };
  };
  const beacons = [beacon(), beacon()];
  const doc = Object.defineProperties(new EventTarget(), {
    hidden: { get: () => state.hidden },
    hasFocus: { value: () => state.focused },
    documentElement: { value: root },
    querySelectorAll: { value: (selector: string) => (selector === BEACON_SELECTOR ? beacons : []) },
  });
  const media = Object.assign(new EventTarget(), { matches: reduced });
  const win = Object.assign(new EventTarget(), {
    matchMedia: () => media,
    setInterval: (run: () => void, ms: number) => setInterval(run, ms) as unknown as number,
    clearInterval: (id: number) => clearInterval(id as unknown as ReturnType<typeof setInterval>),
  });
  const stop = startMotion(doc as unknown as Document, win as unknown as Window);
  return {
    stop,
    // The step both beacons show ('none' before the first step is set).
    ping: () => {
      const steps = new Set(beacons.map((beacon) => beacon.dataset.ping ?? 'none'));
      return steps.size === 1 ? [...steps][0] : [...steps].join('|');
    },
    writes: () => writes,
    paused: () => classes.has(PAUSED_CLASS),
    set(change: Partial<typeof state>, event: 'focus' | 'blur' | 'visibilitychange') {
      Object.assign(state, change);
      (event === 'visibilitychange' ? doc : win).dispatchEvent(new Event(event));
    },
    setReduced(on: boolean) {
      media.matches = on;
      media.dispatchEvent(new Event('change'));
    },
  };
}

const STEP_MS = PING_PERIOD_MS / PING_QUARTERS.length;

describe('the beacon ring', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('steps through each ping once per quarter, writing only the steps that change what shows', () => {
    const page = fakeWindow();
    const seen = [page.ping()];
    for (let i = 0; i < 2 * PING_QUARTERS.length; i += 1) {
      vi.advanceTimersByTime(STEP_MS);
      seen.push(page.ping());
    }
    expect(seen).toEqual(['none', '1', '2', '0', '0', '1', '2', '0', '0']);
    // Three changes per ping on each of the two beacons.
    expect(page.writes()).toBe(2 * 3 * 2);
    expect(page.paused()).toBe(false);
    page.stop();
  });

  it.each([
    { name: 'in the background', leave: { focused: false }, by: 'blur', back: { focused: true }, again: 'focus' },
    { name: 'hidden', leave: { hidden: true }, by: 'visibilitychange', back: { hidden: false }, again: 'visibilitychange' },
  ] as const)('holds still while $name and resumes with one timer', ({ leave, by, back, again }) => {
    const page = fakeWindow();
    vi.advanceTimersByTime(STEP_MS);
    page.set(leave, by);
    vi.advanceTimersByTime(10 * STEP_MS);
    expect([page.ping(), page.paused()]).toEqual(['1', true]);
    page.set(back, again);
    page.set(back, again); // a repeated event must not start a second timer
    vi.advanceTimersByTime(STEP_MS);
    expect([page.ping(), page.paused()]).toEqual(['2', false]);
    page.stop();
  });

  it('does not move for a desktop that asks for reduced motion, and follows a change of mind', () => {
    const page = fakeWindow({ reduced: true });
    vi.advanceTimersByTime(10 * STEP_MS);
    expect(page.ping()).toBe('none');
    page.setReduced(false);
    vi.advanceTimersByTime(STEP_MS);
    expect(page.ping()).toBe('1');
    page.setReduced(true);
    vi.advanceTimersByTime(10 * STEP_MS);
    expect(page.ping()).toBe('1');
    page.stop();
  });
});
