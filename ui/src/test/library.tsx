// The library store that the frame provides, for a component rendered alone.
import type { ReactNode } from 'react';
import { LibraryStore } from '../library/store/libraryStore';
import { LibraryContext } from '../library/store/useLibrary';

/** A `wrapper` for render() that provides one fresh store for the test's renders. */
export function libraryWrapper(store = new LibraryStore()) {
  return function WithLibrary({ children }: { children: ReactNode }) {
    return <LibraryContext.Provider value={store}>{children}</LibraryContext.Provider>;
  };
}
