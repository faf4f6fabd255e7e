// The page's one looping motion, the radar beacons' ring, stepped from here:
// a change every quarter of the two-second ping on each beacon's data-ping,
// which the theme turns into the ring's size and fade. The step is set on the
// beacons themselves: on the root element it would restyle the whole page
// each time. It runs only while the window is visible and focused and the
// desktop does not ask for reduced motion; the theme also holds every CSS
// animation still under PAUSED_CLASS while the window is hidden or in the
// background.
export const PAUSED_CLASS = 'motion-paused';
export const BEACON_SELECTOR = '.radar-beacon';
export const PING_PERIOD_MS = 2000;
// The ring's state in each quarter of a ping. It starts under the dot (the
// same size and colour as the dot, so unseen) and ends faded out: both show
// no ring, so the last quarter and the first share the faded-out state and
// the step between them changes nothing. Every change costs the engine a
// rendering update, a repaint and a hand-over of the pixels to the window,
// the same few milliseconds whatever the size of the ring; skipping the
// unchanged one makes a ping three of them instead of four.
export const PING_QUARTERS = ['0', '1', '2', '0'] as const;

export function startMotion(doc: Document = document, win: Window = window): () => void {
  const root = doc.documentElement;
  const reducedMotion = win.matchMedia('(prefers-reduced-motion: reduce)');
  let quarter = 0;
  let timer: number | undefined;

  const update = () => {
    const seen = !doc.hidden && doc.hasFocus();
    root.classList.toggle(PAUSED_CLASS, !seen);
    const ping = seen && !reducedMotion.matches;
    if (ping && timer === undefined) {
      timer = win.setInterval(() => {
        const ended = PING_QUARTERS[quarter];
        quarter = (quarter + 1) % PING_QUARTERS.length;
        const state = PING_QUARTERS[quarter];
        if (state === ended) return;
        for (const beacon of doc.querySelectorAll<HTMLElement>(BEACON_SELECTOR)) beacon.dataset.ping = state;
      }, PING_PERIOD_MS / PING_QUARTERS.length);
    } else if (!ping && timer !== undefined) {
      win.clearInterval(timer);
      timer = undefined;
    }
  };
  doc.addEventListener('visibilitychange', update);
  win.addEventListener('focus', update);
  win.addEventListener('blur', update);
  reducedMotion.addEventListener('change', update);
  update();
  return () => {
    doc.removeEventListener('visibilitychange', update);
    win.removeEventListener('focus', update);
    win.removeEventListener('blur', update);
    reducedMotion.removeEventListener('change', update);
    if (timer !== undefined) win.clearInterval(timer);
  };
}
