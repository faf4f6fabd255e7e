// Many independent reads of one contract on one endpoint, sent as JSON-RPC
// batches: a list of n reads leaves as HTTP requests of up to BATCH_SIZE
// calls each, all in flight at once, so it costs about n / BATCH_SIZE round
// trips instead of n. The batches are put together here rather than by the
// client's own batching, which re-serialises a growing batch for every call
// added to it and settles each call through its own promise: for a thousand
// reads that was most of the load's time in the page. Each call keeps its own
// outcome: a reverted call fails alone. An endpoint that refuses batches (an
// HTTP error, or an answer that is not one result per call) is read one call
// at a time instead, for that read and the rest of the reader's life.
import { Interface, concat, isError, makeError } from 'ethers';
import type { FunctionFragment, InterfaceAbi, JsonRpcError, JsonRpcPayload, JsonRpcProvider, JsonRpcResult } from 'ethers';
import { readClientFor } from './clients';

export const BATCH_SIZE = 100;

// Ids asked at once by a list read: ten batches in flight, and a bounded list
// in memory however long the list on chain is.
export const IDS_PER_ROUND = 1000;

// The ids from `first` up to `end` (exclusive), in order, in rounds of at
// most IDS_PER_ROUND.
function* idRounds(first: bigint, end: bigint): Generator<bigint[]> {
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

// One call of a list read: what is asked, and how its answer is read. The
// parameters are made when the call's batch is put together: encoding a
// thousand calls takes the page longer than the node takes for a batch, so
// each batch leaves before the next is encoded and the two overlap.
export interface ListCall<T> {
  method: string;
  params: () => unknown[];
  decode: (result: unknown) => T;
}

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

function decoded<T>(call: ListCall<T>, result: unknown): ReadOutcome<T> {
  try {
    return { ok: true, value: call.decode(result) };
  } catch (error) {
    return { ok: false, error };
  }
}

export class BatchReader {
  readonly #client: JsonRpcProvider;
  readonly #batchSize: number;
  #nextId = 1;
  #batchesRefused = false;

  constructor(url: string, batchSize: number = BATCH_SIZE) {
    this.#client = readClientFor(url);
    this.#batchSize = batchSize;
  }

  contract(address: string, abi: InterfaceAbi): BatchedContract {
    return new BatchedContract(this, address, new Interface(abi));
  }

  // One call on its own.
  one<T>(call: ListCall<T>): Promise<T> {
    return this.#client.send(call.method, call.params()).then(call.decode);
  }

  // Sends every call, in batches of up to the batch size that are all in
  // flight at once, then once more one by one every call that failed other
  // than by a revert (a refused or cut batch). Outcomes come in the order of
  // `calls`.
  async each<T>(calls: readonly ListCall<T>[]): Promise<ReadOutcome<T>[]> {
    const oneByOne = async (indexes: number[], outcomes: ReadOutcome<T>[]) => {
      for (const index of indexes) outcomes[index] = await outcomeOf(this.one(calls[index]));
      return outcomes;
    };
    if (this.#batchesRefused || calls.length <= 1) {
      return oneByOne(calls.map((_, index) => index), new Array<ReadOutcome<T>>(calls.length));
    }
    const batches: Promise<ReadOutcome<T>[]>[] = [];
    for (let from = 0; from < calls.length; from += this.#batchSize) batches.push(this.#batch(calls.slice(from, from + this.#batchSize)));
    const outcomes = (await Promise.all(batches)).flat();
    const again = outcomes.flatMap((outcome, index) => (outcome.ok || isRevert(outcome.error) ? [] : [index]));
    if (again.length === outcomes.length) this.#batchesRefused = true;
    return again.length === 0 ? outcomes : oneByOne(again, outcomes);
  }

  // One HTTP request for `calls`, sent before the first wait; each answer is
  // matched to its call by id.
  async #batch<T>(calls: readonly ListCall<T>[]): Promise<ReadOutcome<T>[]> {
    const payloads: JsonRpcPayload[] = calls.map((call) => ({ method: call.method, params: call.params(), id: this.#nextId++, jsonrpc: '2.0' }));
    let answers: Array<JsonRpcResult | JsonRpcError>;
    try {
      answers = await this.#client._send(payloads);
    } catch (error) {
      return calls.map(() => ({ ok: false, error }));
    }
    const byId = new Map<unknown, JsonRpcResult | JsonRpcError>();
    for (const answer of answers) if (answer !== null && typeof answer === 'object') byId.set(answer.id, answer);
    return calls.map((call, index) => {
      const payload = payloads[index];
      const answer = byId.get(payload.id);
      if (answer === undefined) {
        return { ok: false, error: makeError('missing response for request', 'BAD_DATA', { value: answers, info: { payload } }) };
      }
      if ('error' in answer) return { ok: false, error: this.#client.getRpcError(payload, answer) };
      return decoded(call, answer.result);
    });
  }

  destroy(): void {
    this.#client.destroy();
  }
}

// How one call's answer is read: handed the raw answer and the method's
// decoder (which gives the first value returned), it gives the call's value.
// A caller that can tell from the raw answer which ones it needs decodes only
// those.
export type AnswerReader<T> = (data: string, decodeFirst: (data: string) => unknown) => T;

const decodeWhole = <T>(data: string, decodeFirst: (data: string) => unknown) => decodeFirst(data) as T;

// One contract's view functions through a BatchReader, as plain eth_call
// requests encoded and decoded with the contract's interface: for a list of
// thousands of reads, the per-call work of a full contract object (argument
// resolution, transaction population) is the larger cost. The same goes for
// the function's selector, a hash of its signature that the fragment works
// out afresh every time it is asked: a list works it out once.
export class BatchedContract {
  constructor(
    private readonly reader: BatchReader,
    private readonly address: string,
    private readonly abi: Interface,
  ) {}

  private fragment(method: string): FunctionFragment {
    const fragment = this.abi.getFunction(method);
    if (fragment === null) throw new Error(`no function ${method}`);
    return fragment;
  }

  // The calls of `method` with each argument list, encoded as the interface's
  // encodeFunctionData does, with the selector worked out once.
  private listCalls<T>(method: string, argLists: readonly unknown[][], read: AnswerReader<T>): ListCall<T>[] {
    const fragment = this.fragment(method);
    const selector = fragment.selector;
    const coder = this.abi.getAbiCoder();
    const decodeFirst = (data: string) => this.abi.decodeFunctionResult(fragment, data)[0];
    return argLists.map((args) => ({
      method: 'eth_call',
      params: () => [{ to: this.address, data: concat([selector, coder.encode(fragment.inputs, args)]) }, 'latest'],
      decode: (result) => read(result as string, decodeFirst),
    }));
  }

  // One call on its own (a count, for example).
  call<T>(method: string, ...args: unknown[]): Promise<T> {
    return this.reader.one(this.listCalls<T>(method, [args], decodeWhole)[0]);
  }

  // The same method for many argument lists, in batches, each answer decoded
  // whole or read by `read`.
  each<T>(method: string, argLists: readonly unknown[][], read: AnswerReader<T> = decodeWhole): Promise<ReadOutcome<T>[]> {
    return this.reader.each(this.listCalls(method, argLists, read));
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
