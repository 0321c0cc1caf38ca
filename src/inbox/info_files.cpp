/*
 * Finds the info files lying in the inbox folders and deletes a single one on request. Both paths
 * read through the same bounded read, which looks at the opened file and not at what its name
 * promised. The scan asks the optional cache first, reads and parses what is new or changed, drops
 * cache entries it did not meet and sorts the result. The deletion checks the path as written,
 * then the resolved path, then the contents, and unlinks only after all three. The cache mutex is
 * held for single lookups and updates, not while a file is read or parsed.
 */
#include "inbox/info_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <set>

#include "core/logging.hpp"
#include "core/ordering.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace vantrel::inbox {
namespace fs = std::filesystem;
namespace {

constexpr const char* kLog = "quorvik_lib::pugc_info";

struct InfoText {
  std::string text;
  int64_t modified_ms = 0;
  int64_t size = 0, mtime_ns = 0;  // of the file read
};

int64_t mtime_ns(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

int64_t modified_ms(const struct stat& st) {
  using namespace std::chrono;
  return ordering::modified_ms(system_clock::time_point(
      duration_cast<system_clock::duration>(seconds(st.st_mtim.tv_sec) + nanoseconds(st.st_mtim.tv_nsec))));
}

// Reads a supposed info file. The open follows no link and never blocks on a
// FIFO, the opened file itself is checked, and one byte more than allowed is
// read, so neither a file swapped in after the folder listing nor one that
// grew since can redirect or stall the read. False: no regular file of at
// most the allowed size, so no info file (nothing is read then).
Result<bool> read_info_text(const fs::path& p, InfoText& out) {
  int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // O_NOFOLLOW reports a link in the last place as ELOOP: a link is simply no info file, while
    // other open errors go to the caller.
    if (errno == ELOOP) return false;
    return Error::io(errno, "open " + p.string());
  }
  // Closes the descriptor on each of the returns below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Error::io(errno, "stat " + p.string());
  if (!S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(pugc_info::kMaxInfoBytes)) return false;
  // Size and time are taken before the bytes. If the file is written to during the read, its later
  // time no longer fits the cached one and the next scan reads it again.
  out.modified_ms = modified_ms(st);
  out.size = static_cast<int64_t>(st.st_size);
  out.mtime_ns = mtime_ns(st);
  out.text.resize(pugc_info::kMaxInfoBytes + 1);
  std::size_t got = 0;
  while (got < out.text.size()) {
    ssize_t n = ::read(fd, out.text.data() + got, out.text.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error::io(errno, "read " + p.string());
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Exactly kMaxInfoBytes bytes still pass. Filling the one extra byte means the file grew past
  // the limit after the fstat.
  if (got > pugc_info::kMaxInfoBytes) return false;
  out.text.resize(got);
  return true;
}

bool is_regular_entry(const fs::path& folder, const platform::FolderEntry& e) {
  if (e.kind == platform::EntryKind::File) return true;
  // The folder listing could not tell the kind, so the file itself is asked, without following a
  // link.
  if (e.kind != platform::EntryKind::Unknown) return false;
  return platform::is_regular_file_nofollow(folder / e.name);
}

}  // namespace

bool is_info_file_name(std::string_view name) {
  if (!text::is_valid_utf8(name)) return false;
  std::string lower = text::to_lower(name);
  // 15 is the 10 characters of the prefix plus the 5 of ".json", so "pugc-info-.json" is the
  // shortest name accepted.
  return lower.size() >= 15 && lower.starts_with("pugc-info-") && lower.ends_with(".json");
}

namespace {

// The cached reading of `p` while its size and time are those cached.
std::optional<InfoFileCache::Entry> cached(InfoFileCache* cache, const std::string& key, const fs::path& p) {
  if (!cache) return std::nullopt;
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return std::nullopt;
  std::lock_guard<std::mutex> hold(cache->mutex);
  auto it = cache->by_path.find(key);
  if (it == cache->by_path.end() || it->second.size != st.st_size || it->second.mtime_ns != mtime_ns(st))
    return std::nullopt;
  // A copy made under the lock: the scan later moves the info out of it without emptying the
  // cached entry.
  return it->second;
}

}  // namespace

std::vector<InfoFileEntry> scan_info_files(const std::vector<InboxFolder>& folders, InfoFileCache* cache) {
  std::vector<InfoFileEntry> out;
  std::set<std::string> seen;
  for (const auto& folder : folders) {
    auto entries = platform::list_folder(folder.path);
    // A folder that cannot be listed adds nothing, and the other folders are still scanned. Its
    // cached entries go at the end, as none of its paths is seen.
    if (!entries) continue;
    for (const auto& e : *entries) {
      if (!is_info_file_name(e.name) || !is_regular_entry(folder.path, e)) continue;
      const fs::path p = folder.path / e.name;
      const std::string path_text = text::to_valid_utf8(p.string());
      auto known = cached(cache, path_text, p);
      if (!known) {
        InfoText content;
        auto read = read_info_text(p, content);
        // No regular file or too large: left out without a warning and not marked as seen, so an
        // entry cached for this path is dropped below.
        if (read && !*read) continue;
        known.emplace();
        // After a failed read the entry stays without info. It gets the warning below but is not
        // cached, so the next scan tries the file again. Text that does not parse is cached, and
        // is not parsed again until the file changes.
        if (read) {
          known->info = pugc_info::parse_info(content.text);
          known->size = content.size;
          known->mtime_ns = content.mtime_ns;
          known->modified_ms = content.modified_ms;
          if (cache) {
            std::lock_guard<std::mutex> hold(cache->mutex);
            cache->by_path.insert_or_assign(path_text, *known);
          }
        }
      }
      seen.insert(path_text);
      if (!known->info) {
        log::warn(kLog, "{} ist keine gültige Info-Datei", path_text);
        continue;
      }
      out.push_back(InfoFileEntry{path_text, e.name, folder.kind, std::move(*known->info), known->modified_ms});
    }
  }
  if (cache) {
    std::lock_guard<std::mutex> hold(cache->mutex);
    std::erase_if(cache->by_path, [&](const auto& entry) { return !seen.contains(entry.first); });
  }
  ordering::stable_sort(out, [](const InfoFileEntry& a, const InfoFileEntry& b) {
    return ordering::name_then_path_less({a.filename, a.path}, {b.filename, b.path});
  });
  return out;
}

Status delete_info_file(const std::string& path, const std::vector<InboxFolder>& folders) {
  auto refused = [&] {
    const std::string shown = text::to_valid_utf8(error::shortened(path));
    return Error::user("Keine Info-Datei des Browser-Helfers in PUGC-Inbox oder Downloads: " + shown,
                       "No browser helper info file in PUGC-Inbox or Downloads: " + shown);
  };
  const fs::path p(path);
  // A NUL would cut the path short and name another file.
  if (path.find('\0') != std::string::npos) return refused();
  if (!p.has_filename() || !is_info_file_name(p.filename().string())) return refused();
  // This looks at the folder as the caller wrote it, and the check after canonical() at the folder
  // really reached. A path must pass both, so a link leading out of the inbox is refused.
  if (!is_inbox_folder_as_written(p.parent_path(), folders)) return refused();

  std::error_code ec;
  const fs::path real = fs::canonical(p, ec);
  // A path that does not exist fails in canonical() and gives the user error, not an I/O error.
  if (ec || !is_inbox_folder_resolved(real.parent_path(), folders)) return refused();

  InfoText read;
  // From here on the resolved path is used. If the name given was a link, its target is what gets
  // read and unlinked.
  VT_TRY_ASSIGN(bool is_file, read_info_text(real, read));
  if (!is_file) return refused();
  const std::string& content = read.text;
  if (!text::is_valid_utf8(content)) return Error::io_kind(IoKind::InvalidData, "not UTF-8 text: " + real.string());
  // The name alone is not enough: a file called "pugc-info-x.json" with other contents stays where
  // it is.
  if (!pugc_info::parse_info(content)) return refused();
  if (::unlink(real.c_str()) != 0) return Error::io(errno, "delete " + real.string());
  return {};
}

nlohmann::ordered_json info_entry_json(const InfoFileEntry& e) {
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  o["path"] = e.path;
  o["filename"] = e.filename;
  o["folderKind"] = folder_kind_name(e.folder_kind);
  pugc_info::add_json_fields(e.info, o);
  return o;
}

}  // namespace vantrel::inbox
