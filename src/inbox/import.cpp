#include "inbox/import.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/io.hpp"
#include "core/logging.hpp"
#include "library/scan.hpp"
#include "platform/text.hpp"

namespace vantrel::inbox {
namespace fs = std::filesystem;
namespace {

constexpr const char* kLog = "quorvik_lib::inbox";
constexpr int kMaxNames = 999;
// No map file comes near this; a larger (or sparse) file would be copied
// whole for nothing.
constexpr off_t kMaxImportBytes = off_t{4} << 30;
// Large blocks: the comparison runs at the speed of `cmp` (bench/inbox_import_bench).
constexpr std::size_t kCompareBlock = 1 << 20;

std::mutex& import_lock() {
  static std::mutex m;
  return m;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool iequals_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

// Closes on scope exit.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens a regular file for reading without blocking on a FIFO; an inbox
// file is opened without following a link planted under a map's name.
enum class Links { Follow, NoFollow };
Result<int> open_regular(const fs::path& p, Links links, struct stat& st) {
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::NoFollow ? O_NOFOLLOW : 0);
  int fd = ::open(p.c_str(), flags);
  if (fd < 0) return Error::io(errno, "open " + p.string());
  int err = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
  if (err == 0) return fd;
  ::close(fd);
  return Error::io(err, "not a regular file: " + p.string());
}

// Reads exactly `n` bytes unless the file ends first; the count read.
Result<std::size_t> read_full(int fd, char* buf, std::size_t n, const fs::path& p) {
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd, buf + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return Error::io(errno, "read " + p.string());
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return got;
}

bool parent_is(const fs::path& path, const fs::path& folder) {
  fs::path parent = path.parent_path();
  if (parent.empty()) return false;
  std::error_code e1, e2;
  fs::path a = fs::canonical(parent, e1), b = fs::canonical(folder, e2);
  if (e1 || e2) return parent == folder;
  return a == b;
}

// The n-th name of the chain: "map.pugc", then "map (2).pugc" ... "map (999).pugc".
std::string chain_name(const std::string& name, int n) {
  if (n == 1) return name;
  auto dot = name.rfind('.');
  std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  return stem + " (" + std::to_string(n) + ")" + ext;
}

enum class Outcome { Copied, AlreadyThere };

// Whether the file found under a name of the chain is the source again. A
// folder, link or other non-file under the name is simply another file.
Result<bool> holds_source(const fs::path& existing, const fs::path& source) {
  struct stat st {};
  if (::lstat(existing.c_str(), &st) != 0) {
    if (errno == ENOENT) return false;  // gone again: the next try sees it free
    return Error::io(errno, "stat " + existing.string());
  }
  if (!S_ISREG(st.st_mode)) return false;
  return same_content(source, existing);
}

// Walks the name chain: a free name gets the copy in one no-replace step; a
// taken one (found, or taken between the look and the copy) is compared.
Result<std::pair<Outcome, std::string>> copy_under_free_name(const fs::path& folder, const fs::path& source,
                                                             const std::string& name) {
  for (int n = 1; n <= kMaxNames; ++n) {
    std::string candidate_name = chain_name(name, n);
    fs::path candidate = folder / candidate_name;
    struct stat st {};
    bool taken = ::lstat(candidate.c_str(), &st) == 0;
    if (!taken) {
      auto copied = io::copy_file_noreplace(source, candidate);
      if (copied) return std::pair{Outcome::Copied, candidate_name};
      if (copied.error().kind() != ErrorKind::Io || copied.error().os_code() != EEXIST)
        return std::move(copied).error();
    }
    VT_TRY_ASSIGN(bool same, holds_source(candidate, source));
    if (same) return std::pair{Outcome::AlreadyThere, candidate_name};
  }
  return Error::user("Kein freier Name für " + name + " im Inbox-Ordner",
                     "No free name for " + name + " in the Inbox folder");
}

void import_one(const fs::path& folder, const fs::path& path, ImportResult& out) {
  std::string name = path.has_filename() ? text::to_valid_utf8(path.filename().string())
                                         : text::to_valid_utf8(path.string());
  auto skip = [&](SkipReason reason, std::optional<std::string> detail = std::nullopt) {
    out.skipped.push_back(Skipped{name, reason, std::move(detail)});
  };
  struct stat st {};
  // A NUL would cut the path short: it names no file.
  if (path.native().find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0)
    return skip(SkipReason::NotFound);
  if (!S_ISREG(st.st_mode) || !path.has_filename() || !is_importable_name(path.filename().string()))
    return skip(SkipReason::NotAMap);
  if (parent_is(path, folder)) return skip(SkipReason::AlreadyThere);
  if (st.st_size > kMaxImportBytes)
    return skip(SkipReason::Failed, Error::user("Die Datei ist größer als 4 GiB – so groß ist keine Map-Datei.",
                                                "The file is larger than 4 GiB — no map file is that large.")
                                        .text());

  auto done = copy_under_free_name(folder, path, path.filename().string());
  if (!done) {
    log::warn(kLog, "Kopieren in die Inbox fehlgeschlagen ({}): {}", name, done.error().display());
    return skip(SkipReason::Failed, error::user_message(done.error()));
  }
  if (done->first == Outcome::AlreadyThere) return skip(SkipReason::AlreadyThere);
  out.copied.push_back(text::to_valid_utf8(done->second));
}

}  // namespace

const char* skip_reason_name(SkipReason reason) {
  switch (reason) {
    case SkipReason::NotAMap: return "notAMap";
    case SkipReason::NotFound: return "notFound";
    case SkipReason::AlreadyThere: return "alreadyThere";
    case SkipReason::Failed: break;
  }
  return "failed";
}

bool is_importable_name(std::string_view name) {
  if (scanner::has_map_extension(name)) return true;
  constexpr std::string_view kInfoPrefix = "pugc-info-", kInfoSuffix = ".json";
  return name.size() >= kInfoPrefix.size() + kInfoSuffix.size() &&
         iequals_ascii(name.substr(0, kInfoPrefix.size()), kInfoPrefix) &&
         iequals_ascii(name.substr(name.size() - kInfoSuffix.size()), kInfoSuffix);
}

Result<bool> same_content(const fs::path& a, const fs::path& b) {
  struct stat sa {}, sb {};
  VT_TRY_ASSIGN(int fa, open_regular(a, Links::Follow, sa));
  Fd ha{fa};
  VT_TRY_ASSIGN(int fb, open_regular(b, Links::NoFollow, sb));
  Fd hb{fb};
  if (sa.st_size != sb.st_size) return false;
  (void)::posix_fadvise(fa, 0, 0, POSIX_FADV_SEQUENTIAL);
  (void)::posix_fadvise(fb, 0, 0, POSIX_FADV_SEQUENTIAL);
  std::vector<char> ba(kCompareBlock), bb(kCompareBlock);
  for (;;) {
    VT_TRY_ASSIGN(std::size_t na, read_full(fa, ba.data(), ba.size(), a));
    VT_TRY_ASSIGN(std::size_t nb, read_full(fb, bb.data(), na, b));
    if (nb != na || std::memcmp(ba.data(), bb.data(), na) != 0) return false;
    if (na < ba.size()) return true;
  }
}

Result<ImportResult> import_into_inbox(const fs::path& folder, const std::vector<fs::path>& paths) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::string text = text::to_valid_utf8(folder.string());
    return Error::user("Inbox-Ordner nicht gefunden: " + text, "Inbox folder not found: " + text);
  }
  std::lock_guard<std::mutex> hold(import_lock());
  ImportResult out;
  for (const auto& p : paths) import_one(folder, p, out);
  return out;
}

}  // namespace vantrel::inbox
