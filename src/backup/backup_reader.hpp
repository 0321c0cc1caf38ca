#pragma once
// Reading a backup file that may come from anyone: the archive opened with
// its entry count read from the end record before libzip parses anything,
// the description typed strictly, and every entry read through a limit on
// the bytes it actually inflates to.
//
//   VT_TRY_ASSIGN(BackupArchive a, open_backup(path, limits));
//   VT_TRY_ASSIGN(BackupInfo info, read_info(a, limits.max_info_bytes));
//   zip_file_t* f = a.open_entry(i);  // then copy_entry_limited(f, …)
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "backup/backup_format.hpp"
#include "collections/zip_archive.hpp"
#include "core/result.hpp"

struct zip_file;

namespace vantrel::backup {

// An open backup: the file, the walked central directory and libzip's view
// of it. Entries are addressed by their index in the directory.
class BackupArchive {
 public:
  BackupArchive(BackupArchive&&) noexcept;
  BackupArchive& operator=(BackupArchive&&) = delete;
  ~BackupArchive();

  const std::vector<collection::zip::Entry>& entries() const { return dir_.entries; }
  // The first entry named exactly `name`.
  std::optional<std::size_t> find(std::string_view name) const;
  // Opens an entry for reading (no password is ever given); null when
  // libzip cannot, an encrypted entry included.
  ::zip_file* open_entry(std::size_t index) const;

 private:
  friend Result<BackupArchive> open_backup(const std::filesystem::path&, const BackupLimits&);
  BackupArchive(int fd, collection::zip::Directory dir, collection::zip::Archive archive);
  int fd_;
  collection::zip::Directory dir_;
  collection::zip::Archive archive_;
};

// The file at `path` (links followed) as a backup: not-a-backup when it
// cannot be read or is no ZIP archive; too-large above `max_archive_bytes`
// or `max_entries` entries, both decided before the central directory is
// read.
Result<BackupArchive> open_backup(const std::filesystem::path& path, const BackupLimits& limits);

// backup.json, all ten keys of their types; other keys are ignored.
// formatVersion must be a JSON integer of at least 1 (1.0 and "1" are not)
// and 1 itself; schemaVersion at most the program's.
Result<BackupInfo> read_info(const BackupArchive& archive, uint64_t max_info_bytes);
// The same on the bytes of backup.json.
Result<BackupInfo> parse_info(std::string_view text);

// The entry's inflated bytes into `out`, at most `limit`: more is too-large,
// a read failure (damaged data, a checksum) not-a-backup.
Status read_entry_limited(::zip_file* entry, uint64_t limit, std::string& out);

struct CopiedEntry {
  uint64_t bytes = 0;
  std::string sha256;  // 64 lower-case hexadecimal digits
};
// Streams the entry through one 64 KiB buffer into `target` (created or
// emptied, then fsynced; removed again when the read fails) or nowhere,
// counting and hashing on the way; more than `limit` bytes is too-large.
Result<CopiedEntry> copy_entry_limited(::zip_file* entry, const std::optional<std::filesystem::path>& target,
                                       uint64_t limit);

}  // namespace vantrel::backup
