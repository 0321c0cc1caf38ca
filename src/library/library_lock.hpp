#pragma once
// The library lock: the work lock of every command that moves map files or
// wraps a change in the re-sync, and of the rescan. Two programs may run on
// one data folder, so it is also taken across processes, on a lock file beside
// the catalog (after the in-process lock, before any connection lock):
// placements one after the other, never interleaved over the same folder.
#include <mutex>

#include "core/app_state.hpp"
#include "core/io.hpp"
#include "platform/file_lock.hpp"

namespace vantrel::library {

inline constexpr const char* kLibraryLockFile = "library.lock";

// Runs `body` under the library lock; its result, or the failure to lock.
template <class F>
auto with_library_lock(AppState& s, F&& body) -> decltype(body()) {
  std::lock_guard<std::mutex> hold(s.library_lock);
  auto across = platform::lock_file(s.data_dir / kLibraryLockFile, true);
  if (!across) return io::from_platform(std::move(across).error());
  return body();
}

}  // namespace vantrel::library
