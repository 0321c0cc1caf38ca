/*
 * Writes a file through one owned descriptor and reports each failure as errno plus the operation
 * and path. The expected order is create, write_at as needed, sync, close, then rename_replacing,
 * so that data reaches the disk before the name changes.
 */
#include "platform/output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/sys.hpp"

namespace vantrel::platform {

OsResult<OutputFile> OutputFile::create(const std::filesystem::path& path) {
  const int fd = sys::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
  if (fd < 0) return OsError{errno, "create " + path.string()};
  return OutputFile(fd, path);
}

// The source is left with -1, so only one destructor closes the descriptor.
OutputFile::OutputFile(OutputFile&& o) noexcept : fd_(std::exchange(o.fd_, -1)), path_(std::move(o.path_)) {}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

OsStatus OutputFile::write_at(uint64_t offset, const void* data, std::size_t size) {
  // Seeking moves the descriptor's shared position, so concurrent calls on one object would
  // misplace data.
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0 || sys::write_all(fd_, data, size) != 0)
    return OsError{errno, "write " + path_.string()};
  return {};
}

OsStatus OutputFile::sync() {
  if (sys::fsync(fd_) != 0) return OsError{errno, "fsync " + path_.string()};
  return {};
}

OsStatus OutputFile::close() {
  // Cleared before closing, so neither a second call nor the destructor closes a reused number.
  const int fd = std::exchange(fd_, -1);
  if (fd >= 0 && ::close(fd) != 0) return OsError{errno, "close " + path_.string()};
  return {};
}

OsStatus rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (sys::rename_replace(from.c_str(), to.c_str()) != 0)
    return OsError{errno, "rename " + from.string() + " -> " + to.string()};
  return {};
}

}  // namespace vantrel::platform
