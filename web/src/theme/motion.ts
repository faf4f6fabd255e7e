// The page's one looping motion, the radar beacons' ring, stepped from here:
// four changes per two-second ping on each beacon's data-ping, which the
// theme turns into the ring's size and fade. The step is set on the beacons
// themselves: on the root element it would restyle the whole page each time.
// It runs only while the window is visible and focused and the desktop does
// not ask for reduced motion; the theme also holds every CSS animation still
// under PAUSED_CLASS while the window is hidden or in the background.
export const PAUSED_CLASS = 'motion-paused';
export const BEACON_SELECTOR = '.radar-beacon';
// Each step costs a style change and a small repaint in the web process and
// the window's; four keep the ring reading as a ping at two thirds of the
// cost of six.
export const PING_STEPS = 4;
export const PING_PERIOD_MS = 2000;

export function startMotion(doc: Document = document, win: Window = window): () => void {
  const root = doc.documentElement;
  const reducedMotion = win.matchMedia('(prefers-reduced-motion: reduce)');
  let step = 0;
  let timer: number | undefined;

  const update = () => {
    const seen = !doc.hidden && doc.hasFocus();
    root.classList.toggle(PAUSED_CLASS, !seen);
    const ping = seen && !reducedMotion.matches;
    if (ping && timer === undefined) {
      timer = win.setInterval(() => {
        step = (step + 1) % PING_STEPS;
        for (const beacon of doc.querySelectorAll<HTMLElement>(BEACON_SELECTOR)) beacon.dataset.ping = String(step);
      }, PING_PERIOD_MS / PING_STEPS);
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
