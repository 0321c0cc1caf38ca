/*
 * Wraps system calls so that tests can make them fail. Each wrapper first asks fails, which turns
 * an armed error into errno and a -1 return without touching the system. Calls that change names
 * also pass their result through changed, which runs the action armed for after a success. Fd owns
 * a descriptor and closes it once.
 */
#include "platform/sys.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/fault_injection.hpp"

namespace vantrel::platform::sys {

using testing::injected;
using testing::Op;

namespace {
// Sets errno from an armed failure; true when the call must fail.
bool fails(Op op) {
  int err = injected(op);
  if (err == 0) return false;
  errno = err;
  return true;
}
// Passes a file change's result on, after the action armed for after it.
int changed(Op op, int result) {
  if (result == 0) {
    // The armed action may itself make system calls, so errno is put back afterwards.
    int err = errno;
    testing::succeeded(op);
    errno = err;
  }
  return result;
}
}  // namespace

int open(const char* path, int flags, mode_t mode) {
  // Asked once per call, outside the retry loop, so an EINTR retry does not use up another
  // injection.
  if (fails(Op::Open)) return -1;
  int fd;
  do fd = ::open(path, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// May return fewer bytes than asked, and 0 at the end of the file; callers loop.
ssize_t read(int fd, void* buf, std::size_t n) {
  if (fails(Op::Read)) return -1;
  ssize_t r;
  do r = ::read(fd, buf, n);
  while (r < 0 && errno == EINTR);
  return r;
}

int write_all(int fd, const void* buf, std::size_t n) {
  if (fails(Op::Write)) return -1;
  auto p = static_cast<const char*>(buf);
  // Declared outside the branch because p may point into it until the last write.
  std::string altered;
  if (n > 0 && injected(Op::AlteredWrite) != 0) {
    altered.assign(p, n);
    // Flips the lowest bit of the first byte, 0x41 to 0x40, in a copy: the write succeeds with
    // wrong content and the caller's buffer stays intact.
    altered[0] = static_cast<char>(altered[0] ^ 0x01);
    p = altered.data();
  }
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // If 4 of 10 bytes were taken, the next round writes the other 6. A later failure leaves the
    // written part in the file.
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return 0;
}

int fsync(int fd) {
  if (fails(Op::Fsync)) return -1;
  return ::fsync(fd);
}

int syncfs(int fd) {
  // Shares the Fsync seam, so arming that operation affects both calls.
  if (fails(Op::Fsync)) return -1;
  return ::syncfs(fd);
}

int rename_noreplace(const char* from, const char* to) {
  if (fails(Op::Rename)) return -1;
  return changed(Op::Rename, ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
}

int rename_replace(const char* from, const char* to) {
  if (fails(Op::Rename)) return -1;
  return changed(Op::Rename, ::rename(from, to));
}

int link(const char* from, const char* to) {
  if (fails(Op::Link)) return -1;
  return changed(Op::Link, ::link(from, to));
}

int unlink(const char* path) {
  if (fails(Op::Unlink)) return -1;
  return changed(Op::Unlink, ::unlink(path));
}

int rmdir(const char* path) {
  if (fails(Op::Unlink)) return -1;
  return changed(Op::Unlink, ::rmdir(path));
}

ssize_t fgetxattr(int fd, const char* name, void* value, std::size_t size) {
  if (fails(Op::Xattr)) return -1;
  return ::fgetxattr(fd, name, value, size);
}

int fsetxattr(int fd, const char* name, const void* value, std::size_t size) {
  if (fails(Op::Xattr)) return -1;
  return ::fsetxattr(fd, name, value, size, 0);
}

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

int Fd::close() {
  if (fd_ < 0) return 0;
  int r = ::close(fd_);
  // Forgotten even on failure, so the destructor cannot close the number again after another open
  // has reused it.
  fd_ = -1;
  // Linux releases the descriptor even when close reports EINTR.
  if (r < 0 && errno == EINTR) return 0;
  return r;
}

}  // namespace vantrel::platform::sys
