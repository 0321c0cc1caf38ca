#pragma once
// Exclusive locks between processes on a lock file (flock).
#include <filesystem>

#include "platform/os_error.hpp"

namespace vantrel::platform {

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
  friend OsResult<FileLock> lock_file(const std::filesystem::path&, bool);
  FileLock(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::filesystem::path path_;
};

// Opens `path` (creating it when missing) and locks it exclusively. Without
// `wait`, a lock held by another process fails at once with EWOULDBLOCK.
OsResult<FileLock> lock_file(const std::filesystem::path& path, bool wait);

}  // namespace vantrel::platform
