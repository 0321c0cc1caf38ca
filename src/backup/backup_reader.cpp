/*
 * Opens a backup archive, checks its description and reads entries under byte limits. open_backup
 * tests the file, has the central directory walked, and only then lets libzip open the archive;
 * the resulting BackupArchive owns the descriptor. Entries are then reached by directory index
 * through find and open_entry, and their bytes go into memory with read_entry_limited or to a file
 * with copy_entry_limited. Bad content ends in one of the shared refusals, while trouble with the
 * output file is reported as an Io error.
 */
#include "backup/backup_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <limits>

#include "core/io.hpp"
#include "core/strict_json.hpp"
#include "db/db.hpp"
#include "platform/output_file.hpp"
#include "platform/sha256.hpp"

namespace vantrel::backup {

namespace fs = std::filesystem;
namespace zipl = collection::zip;

namespace {

constexpr std::size_t kCopyStep = 65536;
// libzip holds the central directory whole: room for every allowed entry
// with a long name, no more.
constexpr uint64_t kDirectoryBytesPerEntry = 1024;

// The directory walk's limit of each entry by its name; the restore's check
// pass decides what a name may be, so nothing is refused here.
uint64_t declared_limit(const zipl::Entry& e, const BackupLimits& limits) {
  // These limits apply to single entries. A name that fits no known place gets the widest one, the
  // whole archive's, 6 GiB by default.
  const std::string_view name = e.name;
  if (name == kInfoEntry) return limits.max_info_bytes;
  if (name == kCatalogEntry) return limits.max_catalog_bytes;
  if (name == kUiEntry) return limits.max_ui_bytes;
  if (name.starts_with(kDataPrefix)) return limits.max_picture_bytes;
  if (name.starts_with(kMapsPrefix)) return limits.max_maps_total;
  return limits.max_archive_bytes;
}

bool is_text(const nlohmann::json& v) { return v.is_string(); }
bool is_unsigned(const nlohmann::json& v) { return v.is_number_unsigned(); }
bool is_int64(const nlohmann::json& v) {
  // A value above the int64 maximum, such as 9223372036854775808, would turn negative when read as
  // int64_t.
  if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  return v.is_number_integer();
}
bool is_int32(const nlohmann::json& v) {
  // Must come before the get: 18446744073709551615 would otherwise read as -1 and pass the range
  // test.
  if (!is_int64(v)) return false;
  const int64_t n = v.get<int64_t>();
  return n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max();
}

}  // namespace

// Takes over the descriptor: from here on the object closes it, and the caller must not.
BackupArchive::BackupArchive(int fd, zipl::Directory dir, zipl::Archive archive)
    : fd_(fd), dir_(std::move(dir)), archive_(std::move(archive)) {}
// The source is left with -1, so its destructor does not close the descriptor the new object now
// holds.
BackupArchive::BackupArchive(BackupArchive&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)), dir_(std::move(o.dir_)), archive_(std::move(o.archive_)) {}
BackupArchive::~BackupArchive() {
  if (fd_ >= 0) ::close(fd_);
}

// The index goes straight to zip_fopen_index, so the walked directory and libzip must list the
// entries in the same order.
std::optional<std::size_t> BackupArchive::find(std::string_view name) const {
  for (std::size_t i = 0; i < dir_.entries.size(); ++i)
    if (dir_.entries[i].name == name) return i;
  return std::nullopt;
}

::zip_file* BackupArchive::open_entry(std::size_t index) const { return zip_fopen_index(archive_.get(), index, 0); }

Result<BackupArchive> open_backup(const fs::path& path, const BackupLimits& limits) {
  // c_str() would end at an embedded NUL, and the calls below would act on a different, shorter
  // path.
  if (path.empty() || path.native().find('\0') != std::string::npos) return not_a_backup();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return not_a_backup();
  if (static_cast<uint64_t>(st.st_size) > limits.max_archive_bytes) return backup_too_large();
  // O_NONBLOCK: a FIFO at the path must not hold the command for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return not_a_backup();
  // Closes the descriptor on every early return below, those inside VT_TRY_ASSIGN included, until
  // it is handed over.
  struct Owned {
    int fd;
    ~Owned() {
      if (fd >= 0) ::close(fd);
    }
  } owned{fd};
  // Tests again on the open descriptor, because the path may lead to another file since the stat
  // above. Directories and FIFOs end here, and the size the walk gets is that of the file actually
  // open.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return not_a_backup();
  if (static_cast<uint64_t>(st.st_size) > limits.max_archive_bytes) return backup_too_large();

  zipl::WalkRules rules;
  rules.max_entries = limits.max_entries;
  // The highest value, so the sum over all entries is not bounded at this point; the check below
  // supplies a limit for each entry.
  rules.max_total = std::numeric_limits<uint64_t>::max();
  // With the default limits this is 20000 * 1024 = 20480000 bytes.
  rules.max_directory_bytes = limits.max_entries * kDirectoryBytesPerEntry;
  rules.damaged = not_a_backup;
  rules.too_large = backup_too_large;
  rules.check = [&limits](const zipl::Entry& e) -> Result<uint64_t> { return declared_limit(e, limits); };
  VT_TRY_ASSIGN(zipl::Directory dir, zipl::walk(fd, static_cast<uint64_t>(st.st_size), rules));
  VT_TRY_ASSIGN(zipl::Archive archive, zipl::Archive::open(fd, dir, not_a_backup));
  // Released only after the last step that can fail; earlier, a failure would leak the descriptor,
  // and without this line it would be closed twice.
  owned.fd = -1;
  return BackupArchive(fd, std::move(dir), std::move(archive));
}

// The order of the checks chooses the message. The format version is judged before the other
// fields, so a description with formatVersion 2 and no "maps" is reported as coming from a newer
// Vantrel, not as damaged.
Result<BackupInfo> parse_info(std::string_view text) {
  strict_json::Options options;
  options.max_depth = 16;
  options.root_object = true;
  auto doc = strict_json::parse(text, options);
  if (!doc) return not_a_backup();
  const nlohmann::json& v = doc->value;
  auto member = [&](const char* key) -> const nlohmann::json* {
    auto it = v.find(key);
    return it == v.end() ? nullptr : &*it;
  };
  const auto* format = member("format");
  if (!format || !format->is_string() || format->get_ref<const std::string&>() != kFormat) return not_a_backup();
  const auto* version = member("formatVersion");
  // A missing, negative, fractional or zero version means this is no backup; only a whole number
  // above the known version counts as newer.
  if (!version || !version->is_number_unsigned() || version->get<uint64_t>() < 1) return not_a_backup();
  if (version->get<uint64_t>() != kFormatVersion) return backup_from_newer();

  const struct {
    const char* key;
    bool (*fits)(const nlohmann::json&);
  } fields[] = {{"createdAt", is_text},   {"appVersion", is_text}, {"schemaVersion", is_int32},
                {"maps", is_int64},       {"playlists", is_int64}, {"images", is_unsigned},
                {"mapFiles", is_unsigned}, {"mapBytes", is_unsigned}};
  // Proves that each key exists with its type. The reads below depend on it: operator[] on a const
  // object is undefined for a missing key.
  for (const auto& f : fields) {
    const auto* m = member(f.key);
    if (!m || !f.fits(*m)) return not_a_backup();
  }
  BackupInfo info;
  info.format_version = kFormatVersion;
  info.created_at = v["createdAt"].get<std::string>();
  info.app_version = v["appVersion"].get<std::string>();
  info.schema_version = v["schemaVersion"].get<int32_t>();
  info.maps = v["maps"].get<int64_t>();
  info.playlists = v["playlists"].get<int64_t>();
  info.images = v["images"].get<uint64_t>();
  info.map_files = v["mapFiles"].get<uint64_t>();
  info.map_bytes = v["mapBytes"].get<uint64_t>();
  // The archive format may be known while the catalog's schema is not, so this needs its own test.
  if (info.schema_version > db::SCHEMA_VERSION) return backup_from_newer();
  return info;
}

Result<BackupInfo> read_info(const BackupArchive& archive, uint64_t max_info_bytes) {
  const auto index = archive.find(kInfoEntry);
  if (!index) return not_a_backup();
  ::zip_file* entry = archive.open_entry(*index);
  if (entry == nullptr) return not_a_backup();
  std::string bytes;
  // The result is kept, not returned at once, so that the entry is closed on failure too.
  Status read = read_entry_limited(entry, max_info_bytes, bytes);
  zip_fclose(entry);
  VT_TRY(read);
  return parse_info(bytes);
}

Status read_entry_limited(::zip_file* entry, uint64_t limit, std::string& out) {
  switch (zipl::read_limited(entry, limit, out)) {
    case zipl::ReadOutcome::Read: return {};
    case zipl::ReadOutcome::TooLarge: return backup_too_large();
    case zipl::ReadOutcome::Failed: break;
  }
  return not_a_backup();
}

Result<CopiedEntry> copy_entry_limited(::zip_file* entry, const std::optional<fs::path>& target, uint64_t limit) {
  std::optional<platform::OutputFile> file;
  if (target) {
    VT_TRY_ASSIGN(platform::OutputFile created, io::from_platform(platform::OutputFile::create(*target)));
    file.emplace(std::move(created));
  }
  // Closes and deletes the partial file, then hands back the error unchanged. Without a target
  // there is nothing to clean up.
  auto fail = [&](Error e) -> Error {
    if (file) {
      (void)file->close();
      (void)platform::remove_file(*target);
    }
    return e;
  };
  std::string buffer(kCopyStep, '\0');
  platform::Sha256 sha;
  CopiedEntry copied;
  for (;;) {
    // The loop has to reach the 0 at the end, because libzip compares the checksum only once all
    // data is read and reports a mismatch as a negative result.
    const zip_int64_t got = zip_fread(entry, buffer.data(), buffer.size());
    if (got < 0) return fail(not_a_backup());
    if (got == 0) break;
    const auto n = static_cast<uint64_t>(got);
    // copied.bytes never exceeds limit, so the subtraction cannot wrap, whereas a sum could. With
    // a limit of 100000 and 65536 bytes copied, 34464 remain and a block of 40000 is refused
    // before it is hashed or written.
    if (n > limit - copied.bytes) return fail(backup_too_large());
    sha.update(buffer.data(), static_cast<std::size_t>(n));
    if (file) {
      auto written = file->write_at(copied.bytes, buffer.data(), static_cast<std::size_t>(n));
      if (!written) return fail(io::from_platform(std::move(written).error()));
    }
    copied.bytes += n;
  }
  if (file) {
    auto synced = file->sync();
    if (!synced) return fail(io::from_platform(std::move(synced).error()));
    auto closed = file->close();
    // Does not go through fail(), which would close the file a second time.
    if (!closed) {
      (void)platform::remove_file(*target);
      return io::from_platform(std::move(closed).error());
    }
  }
  // Covers the inflated bytes, not the compressed ones; an empty entry gives the hash of empty
  // input.
  copied.sha256 = sha.hex();
  return copied;
}

}  // namespace vantrel::backup
