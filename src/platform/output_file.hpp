#pragma once
// A file that a writer fills through one descriptor, at positions it
// chooses (a ZIP writer goes back to finish an entry's header), under a
// temporary name that the writer then puts in place. Every call goes
// through the failure seam of fault_injection.hpp.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/os_error.hpp"

namespace vantrel::platform {

class OutputFile {
 public:
  // Creates or empties `path` (mode 0644), never through a link at it.
  static OsResult<OutputFile> create(const std::filesystem::path& path);
  OutputFile(OutputFile&& o) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  ~OutputFile();

  OsStatus write_at(uint64_t offset, const void* data, std::size_t size);
  OsStatus sync();
  // Closes now, reporting close's own failure.
  OsStatus close();

 private:
  OutputFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::filesystem::path path_;
};

// Renames `from` onto `to`, replacing a file there in one step: for a
// finished file whose job is to replace the one at `to`.
OsStatus rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace vantrel::platform
