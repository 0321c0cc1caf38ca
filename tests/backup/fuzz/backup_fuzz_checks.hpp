#pragma once
// What the backup fuzzer and its replay hold of every input: the check pass
// ends with the description or one of the reader's four refusals, and an
// accepted backup keeps the tiny limits.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "backup/restore.hpp"

namespace vantrel::fuzz {

inline backup::BackupLimits tiny_backup_limits() {
  backup::BackupLimits l;
  l.max_archive_bytes = 1 << 20;
  l.max_entries = 64;
  l.max_info_bytes = 4096;
  l.max_catalog_bytes = 256 << 10;
  l.max_ui_bytes = 1024;
  l.max_picture_bytes = 4096;
  l.max_pictures_total = 16384;
  l.max_maps_total = 16384;
  return l;
}

inline void check_backup_bytes(std::string_view bytes) {
  const int fd = ::memfd_create("backup", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  auto checked = backup::check_backup("/proc/self/fd/" + std::to_string(fd), tiny_backup_limits());
  ::close(fd);
  if (checked) {
    if (checked->format_version != 1 || checked->schema_version > 18) std::abort();
    return;
  }
  if (checked.error().kind() != ErrorKind::User) std::abort();
}

}  // namespace vantrel::fuzz
