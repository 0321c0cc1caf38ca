#include "platform/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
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

OsResult<FileLock> lock_file(const std::filesystem::path& path, bool wait) {
  int fd = sys::open(path.c_str(), O_RDWR | O_CREAT, 0644);
  if (fd < 0) return OsError{errno, "open lock file " + path.string()};
  int r;
  do r = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    OsError e{errno, "lock " + path.string()};
    ::close(fd);
    return e;
  }
  return FileLock(fd, path);
}

}  // namespace vantrel::platform
