// Many independent reads of one contract on one endpoint, sent as JSON-RPC
// batches: calls issued together leave as one HTTP request of up to
// BATCH_SIZE calls (the client groups them), so a list of n reads costs about
// n / BATCH_SIZE round trips instead of n. Each call keeps its own outcome: a
// reverted call fails alone. An endpoint that refuses batches (an HTTP error,
// or an answer that is not one result per call) is read one call at a time
// instead, for that read and the rest of the reader's life.
import { Interface, isError } from 'ethers';
import type { InterfaceAbi, JsonRpcProvider } from 'ethers';
import { batchingReadClientFor, readClientFor } from './clients';

export const BATCH_SIZE = 100;

// Ids asked at once by a list read: ten batches in flight, and a bounded list
// in memory however long the list on chain is.
export const IDS_PER_ROUND = 1000;

// The ids from `first` up to `end` (exclusive), in order, in rounds of at
// most IDS_PER_ROUND.
export function* idRounds(first: bigint, end: bigint): Generator<bigint[]> {
  for (let from = first; from < end; from += BigInt(IDS_PER_ROUND)) {
    const ids: bigint[] = [];
    for (let id = from; id < end && id < from + BigInt(IDS_PER_ROUND); id += 1n) ids.push(id);
    yield ids;
  }
}

// `read` for every round of ids from `first` up to `end`, in id order, each
// round's ids with what `read` gave for them. The next round is asked as soon
// as this one has its answer, before this one is handed on, so its round trip
// overlaps the caller's own reads for this round; at most two rounds are held
// at once.
export async function* roundsReadAhead<T>(
  first: bigint,
  end: bigint,
  read: (ids: bigint[]) => Promise<T>,
): AsyncGenerator<{ ids: bigint[]; result: T }> {
  const rounds = idRounds(first, end);
  const ask = () => {
    const next = rounds.next();
    if (next.done) return undefined;
    const result = read(next.value);
    // Awaited below; a caller that stops early leaves it unread.
    result.catch(() => undefined);
    return { ids: next.value, result };
  };
  let pending = ask();
  while (pending !== undefined) {
    const { ids } = pending;
    const result = await pending.result;
    pending = ask();
    yield { ids, result };
  }
}

export type ReadOutcome<T> = { ok: true; value: T } | { ok: false; error: unknown };

// A revert is the call's own answer; anything else may be the batch's fault.
function isRevert(error: unknown): boolean {
  return isError(error, 'CALL_EXCEPTION');
}

async function outcomeOf<T>(call: Promise<T>): Promise<ReadOutcome<T>> {
  try {
    return { ok: true, value: await call };
  } catch (error) {
    return { ok: false, error };
  }
}

export class BatchReader {
  readonly #batched: JsonRpcProvider;
  readonly #single: JsonRpcProvider;
  #batchesRefused = false;

  constructor(url: string, batchSize: number = BATCH_SIZE) {
    this.#batched = batchingReadClientFor(url, batchSize);
    this.#single = readClientFor(url);
  }

  contract(address: string, abi: InterfaceAbi): BatchedContract {
    return new BatchedContract(this, address, new Interface(abi));
  }

  // Reads one value with `read` on the client for single calls.
  one<T>(read: (client: JsonRpcProvider) => Promise<T>): Promise<T> {
    return read(this.#single);
  }

  // Runs `read` for every argument list, all at once on the batching client,
  // then once more one by one for every call that failed other than by a
  // revert (a refused or cut batch). Outcomes come in the order of `argLists`.
  async each<T>(argLists: readonly unknown[][], read: (client: JsonRpcProvider, args: unknown[]) => Promise<T>): Promise<ReadOutcome<T>[]> {
    const oneByOne = async (indexes: number[], outcomes: ReadOutcome<T>[]) => {
      for (const index of indexes) outcomes[index] = await outcomeOf(read(this.#single, argLists[index]));
      return outcomes;
    };
    if (this.#batchesRefused || argLists.length <= 1) {
      return oneByOne(argLists.map((_, index) => index), new Array<ReadOutcome<T>>(argLists.length));
    }
    const outcomes = await Promise.all(argLists.map((args) => outcomeOf(read(this.#batched, args))));
    const again = outcomes.flatMap((outcome, index) => (outcome.ok || isRevert(outcome.error) ? [] : [index]));
    if (again.length === outcomes.length) this.#batchesRefused = true;
    return again.length === 0 ? outcomes : oneByOne(again, outcomes);
  }

  destroy(): void {
    this.#batched.destroy();
    this.#single.destroy();
  }
}

// One contract's view functions through a BatchReader. Calls are encoded and
// decoded with the contract's interface and sent as plain eth_call requests:
// for a list of thousands of reads, the per-call work of a full contract
// object (argument resolution, transaction population) is the larger cost.
export class BatchedContract {
  constructor(
    private readonly reader: BatchReader,
    private readonly address: string,
    private readonly abi: Interface,
  ) {}

  private read<T>(client: JsonRpcProvider, method: string, args: readonly unknown[]): Promise<T> {
    const data = this.abi.encodeFunctionData(method, args);
    return client
      .send('eth_call', [{ to: this.address, data }, 'latest'])
      .then((answer: string) => this.abi.decodeFunctionResult(method, answer)[0] as T);
  }

  // One call on its own (a count, for example).
  call<T>(method: string, ...args: unknown[]): Promise<T> {
    return this.reader.one((client) => this.read<T>(client, method, args));
  }

  // The same method for many argument lists, in batches.
  each<T>(method: string, argLists: readonly unknown[][]): Promise<ReadOutcome<T>[]> {
    return this.reader.each(argLists, (client, args) => this.read<T>(client, method, args));
  }
}

// Runs `work` with a reader on `url` and destroys its clients afterwards.
export async function withBatchReader<T>(url: string, work: (reader: BatchReader) => Promise<T>): Promise<T> {
  const reader = new BatchReader(url);
  try {
    return await work(reader);
  } finally {
    reader.destroy();
  }
}
