// Runs a chain check for the latest state of a form and only for that: each
// request waits for typing to pause, a new request or cancel() aborts the
// check in flight and drops its outcome, and a check starts only after the
// one before it has settled, so no two ever run at once.

export type Outcome<O> = { ok: true; value: O } | { ok: false; error: unknown };

export interface LatestOnlyOptions<I, O> {
  delayMs: number;
  run: (input: I, signal: AbortSignal) => Promise<O>;
  // Called once per check that was neither aborted nor superseded.
  onOutcome: (input: I, outcome: Outcome<O>) => void;
}

export interface LatestOnly<I> {
  request: (input: I) => void;
  cancel: () => void;
}

export function latestOnly<I, O>(options: LatestOnlyOptions<I, O>): LatestOnly<I> {
  let generation = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let inFlight: { controller: AbortController; settled: Promise<unknown> } | undefined;

  const cancel = () => {
    generation += 1;
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
    inFlight?.controller.abort();
  };

  const start = async (input: I, mine: number) => {
    timer = undefined;
    while (inFlight !== undefined) {
      await inFlight.settled;
      if (mine !== generation) return;
    }
    if (mine !== generation) return;
    const controller = new AbortController();
    const settled = options.run(input, controller.signal).then(
      (value): Outcome<O> => ({ ok: true, value }),
      (error): Outcome<O> => ({ ok: false, error }),
    );
    const entry = { controller, settled };
    inFlight = entry;
    const outcome = await settled;
    if (inFlight === entry) inFlight = undefined;
    if (mine === generation && !controller.signal.aborted) options.onOutcome(input, outcome);
  };

  const request = (input: I) => {
    cancel();
    const mine = generation;
    timer = setTimeout(() => void start(input, mine), options.delayMs);
  };

  return { request, cancel };
}
