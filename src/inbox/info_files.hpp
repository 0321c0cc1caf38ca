#pragma once
// The bookmarklet's info files lying in the inbox folders: the scan that
// reads them (only the top level, only small regular files) and the guarded
// deletion of one, which removes a file only when it really is an info file
// directly in an inbox folder.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "inbox/folders.hpp"
#include "inbox/pugc_info.hpp"

namespace vantrel::inbox {

struct InfoFileEntry {
  std::string path;      // folder joined with the file name, as text
  std::string filename;  // as the folder spells it
  FolderKind folder_kind = FolderKind::Downloads;
  pugc_info::PugcInfo info;
  int64_t modified_ms = 0;  // last write; 0 before 1970. Not sent to the interface.
};

// "pugc-info-*.json" in any case (full lower-casing; the name must be UTF-8).
bool is_info_file_name(std::string_view name);

// What the scans read of each info file, by path, valid while its size and
// modification time stay the same: the dialogs poll every second or two, and
// a folder of large info files would be read and parsed again on every poll.
// Entries of files no longer listed are dropped after each scan.
struct InfoFileCache {
  struct Entry {
    int64_t size = 0;
    int64_t mtime_ns = 0;
    int64_t modified_ms = 0;
    std::optional<pugc_info::PugcInfo> info;  // none: no valid info
  };
  std::mutex mutex;
  std::map<std::string, Entry> by_path;
};

// Every readable info file of the folders, by name then path in byte order.
// A file that is no valid info is skipped with one warning (its path only).
// With a cache, an unchanged file is not read again.
std::vector<InfoFileEntry> scan_info_files(const std::vector<InboxFolder>& folders, InfoFileCache* cache = nullptr);

// Deletes `path` when it is an info file directly in one of the folders, as
// written and after resolving links; a user error naming the path otherwise,
// an I/O error when it cannot be read or deleted. The caller holds the
// library lock.
Status delete_info_file(const std::string& path, const std::vector<InboxFolder>& folders);

// `path`, `filename`, `folderKind` and the info's fields.
nlohmann::ordered_json info_entry_json(const InfoFileEntry& e);

}  // namespace vantrel::inbox
