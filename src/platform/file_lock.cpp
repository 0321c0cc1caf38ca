#include "platform/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sys.hpp"

namespace vantrel::platform {

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

void FileLock::release_and_remove() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

namespace {

// Whether the locked descriptor still is the file named `path`.
bool still_named(int fd, const std::filesystem::path& path) {
  struct stat held{}, named{};
  if (::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

OsResult<FileLock> lock_file(const std::filesystem::path& path, bool wait, LockMode mode) {
  const int how = (mode == LockMode::Shared ? LOCK_SH : LOCK_EX) | (wait ? 0 : LOCK_NB);
  for (;;) {
    int fd = sys::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return OsError{errno, "open lock file " + path.string()};
    int r;
    do r = ::flock(fd, how);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
      OsError e{errno, "lock " + path.string()};
      ::close(fd);
      return e;
    }
    if (still_named(fd, path)) return FileLock(fd, path);
    ::close(fd);  // removed (or replaced) by the holder we waited for
  }
}

}  // namespace vantrel::platform
