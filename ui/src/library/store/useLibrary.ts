// The library store in React: the frame provides one, screens read it.
import { createContext, useContext, useSyncExternalStore } from 'react';
import type { LibraryRecords, LibraryStore } from './libraryStore';

export const LibraryContext = createContext<LibraryStore | null>(null);

/** The frame's store, for the screens that load or scan. */
export function useLibraryStore(): LibraryStore {
  const store = useContext(LibraryContext);
  if (!store) throw new Error('useLibraryStore needs the frame’s LibraryContext provider');
  return store;
}

/** The records as they stand; the component draws again when a load or a scan changes them. */
export function useLibrary(): LibraryRecords {
  const store = useLibraryStore();
  return useSyncExternalStore(store.subscribe, store.getSnapshot);
}
