#pragma once
// Locks between processes on a lock file (flock): exclusive, or shared among
// any number of holders while nobody holds it exclusively.
#include <filesystem>

#include "platform/os_error.hpp"

namespace vantrel::platform {

enum class LockMode { Exclusive, Shared };

class FileLock {
 public:
  FileLock(FileLock&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  ~FileLock();  // unlocks and closes; the file stays

  const std::filesystem::path& path() const { return path_; }
  // Removes the lock file while still holding it, then unlocks.
  void release_and_remove();

 private:
  friend OsResult<FileLock> lock_file(const std::filesystem::path&, bool, LockMode);
  FileLock(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::filesystem::path path_;
};

// Opens `path` (creating it when missing) and locks it, exclusively unless
// `mode` says shared. Without `wait`, a lock held by another process (or by
// another open of the file in this one) fails at once with EWOULDBLOCK.
// A lock is only ever granted on the file that is at `path` at that moment:
// a holder that removes the file on release (release_and_remove) leaves a
// waiter with the old, nameless file, which would lock nothing against the
// next start that creates the file anew, so the waiter opens it again.
OsResult<FileLock> lock_file(const std::filesystem::path& path, bool wait, LockMode mode = LockMode::Exclusive);

}  // namespace vantrel::platform
