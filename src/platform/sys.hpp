#pragma once
// Internal to the platform layer: the system calls the file layer makes, each
// behind the failure seam of fault_injection.hpp. They follow the C
// convention: -1 (or nullptr) and errno on failure.
#include <sys/types.h>

#include <cstddef>

namespace vantrel::platform::sys {

int open(const char* path, int flags, mode_t mode = 0);
ssize_t read(int fd, void* buf, std::size_t n);
// Writes all `n` bytes (retrying short writes and EINTR).
int write_all(int fd, const void* buf, std::size_t n);
int fsync(int fd);
int syncfs(int fd);
int rename_noreplace(const char* from, const char* to);  // renameat2(RENAME_NOREPLACE)
int rename_replace(const char* from, const char* to);
int link(const char* from, const char* to);
int unlink(const char* path);
int rmdir(const char* path);  // seam: Unlink
ssize_t fgetxattr(int fd, const char* name, void* value, std::size_t size);
int fsetxattr(int fd, const char* name, const void* value, std::size_t size);

// Closes `fd` on scope exit.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd();
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now and reports close()'s own failure (0 or -1 with errno).
  int close();

 private:
  int fd_;
};

}  // namespace vantrel::platform::sys
