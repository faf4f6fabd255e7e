// The install step's progress bar. It measures nothing: it is a fixed
// animation that ends by handing the download address to the browser.
export const PROGRESS_START = 15;
export const PROGRESS_STEP = 18;
export const PROGRESS_CAP = 95;
export const PROGRESS_TICK_MS = 350;
export const PROGRESS_DONE_MS = 2200;

// Reports 15 at once, then one value per tick up to 95, and 100 when the
// one-shot timer fires; `done` runs right after the 100.
export function runInstallProgress(report: (percent: number) => void, done: () => void): void {
  let percent = PROGRESS_START;
  report(percent);
  const ticker = setInterval(() => {
    if (percent >= 90) {
      percent = PROGRESS_CAP;
      clearInterval(ticker);
    } else {
      percent = Math.min(percent + PROGRESS_STEP, PROGRESS_CAP);
    }
    report(percent);
  }, PROGRESS_TICK_MS);
  setTimeout(() => {
    clearInterval(ticker);
    report(100);
    done();
  }, PROGRESS_DONE_MS);
}
