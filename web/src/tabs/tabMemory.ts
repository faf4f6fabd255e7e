// Screen state that must outlive the tab's component: tabs are mounted only
// while selected, yet their lists and fields are kept for the life of the
// page, and an action that ends after the user has left the tab still has to
// land its result somewhere.
import { useSyncExternalStore } from 'react';

export interface MemoryCell<T> {
  get(): T;
  set(value: T): void;
  subscribe(listener: () => void): () => void;
}

export function memoryCell<T>(initial: T): MemoryCell<T> {
  let value = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => value,
    set(next) {
      if (Object.is(next, value)) return;
      value = next;
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export function useMemoryCell<T>(cell: MemoryCell<T>): T {
  return useSyncExternalStore(cell.subscribe, cell.get);
}
