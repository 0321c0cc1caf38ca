// Writing a built collection, and the export, preview and last-sender work
// of the commands.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "collections/collection.hpp"
#include "collections/collection_read.hpp"
#include "collections/zip_archive.hpp"
#include "core/io.hpp"
#include "db/db.hpp"
#include "db/settings.hpp"
#include "library/hash.hpp"
#include "naming/scan.hpp"
#include "maps/trash.hpp"
#include "platform/output_file.hpp"
#include "platform/sha256.hpp"
#include "platform/text.hpp"

namespace vantrel::collection {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSenderKey = "collection_sender";
constexpr std::string_view kExtension = "vantrel";

// A picture as libzip copies it into the archive: read again from its
// file, hashed and counted on the way, and refused when it is no longer the
// picture the build saw (another size, other bytes) or gone.
struct PictureCopy {
  const PictureEntry* entry;
  int fd = -1;
  uint64_t copied = 0;
  bool checked = false;  // the end was reached and the bytes matched
  std::unique_ptr<platform::Sha256> sha;
  std::optional<Error> failure;
  zip_error_t error;

  explicit PictureCopy(const PictureEntry& e) : entry(&e) { zip_error_init(&error); }
  ~PictureCopy() {
    if (fd >= 0) ::close(fd);
    zip_error_fini(&error);
  }

  zip_int64_t fail(Error e) {
    if (!failure) failure = std::move(e);
    zip_error_set(&error, ZIP_ER_READ, 0);
    return -1;
  }

  zip_int64_t open() {
    fd = ::open(entry->path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(Error::io(errno, "open " + entry->path.string()));
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(Error::io(errno, "stat " + entry->path.string()));
    if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) != entry->size) return changed();
    sha = std::make_unique<platform::Sha256>();
    return 0;
  }

  zip_int64_t read(void* data, zip_uint64_t len) {
    if (checked) return 0;
    ssize_t got;
    do got = ::read(fd, data, len);
    while (got < 0 && errno == EINTR);
    if (got < 0) return fail(Error::io(errno, "read " + entry->path.string()));
    copied += static_cast<uint64_t>(got);
    if (copied > entry->size || copied > kLimits.max_image_bytes) return changed();
    if (got > 0) {
      sha->update(data, static_cast<std::size_t>(got));
      return got;
    }
    if (copied != entry->size || sha->hex() != entry->hash) return changed();
    checked = true;
    return 0;
  }

  zip_int64_t changed() { return fail(picture_changed(text::to_valid_utf8(entry->path.string()))); }

  static zip_int64_t call(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto& p = *static_cast<PictureCopy*>(self);
    switch (cmd) {
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &p.error);
        if (st == nullptr) return -1;
        zip_stat_init(st);
        st->size = p.entry->size;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_OPEN: return p.open();
      case ZIP_SOURCE_READ: return p.read(data, len);
      case ZIP_SOURCE_CLOSE:
        if (p.fd >= 0) ::close(p.fd);
        p.fd = -1;
        return 0;
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&p.error, data, len);
      case ZIP_SOURCE_FREE: return 0;
      default:
        zip_error_set(&p.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

Status write_part(const fs::path& part, const BuiltCollection& built) {
  VT_TRY_ASSIGN(platform::OutputFile file, io::from_platform(platform::OutputFile::create(part)));
  std::vector<std::unique_ptr<PictureCopy>> copies;
  {
    VT_TRY_ASSIGN(zip::Writer writer, zip::Writer::create(file));
    VT_TRY(writer.add_buffer(kManifestName, built.manifest_text, zip::Compression::Deflate));
    for (const auto& p : built.pictures) {
      copies.push_back(std::make_unique<PictureCopy>(p));
      zip_error_t error;
      zip_error_init(&error);
      zip_source_t* src = zip_source_function_create(&PictureCopy::call, copies.back().get(), &error);
      if (src == nullptr) {
        Error e = zip_error(&error);
        zip_error_fini(&error);
        return e;
      }
      zip_error_fini(&error);
      VT_TRY(writer.add(p.name, src, zip::Compression::Store));
    }
    Status finished = writer.finish();
    for (const auto& c : copies)
      if (c->failure) return *c->failure;
    VT_TRY(finished);
  }
  VT_TRY(io::from_platform(file.sync()));
  return io::from_platform(file.close());
}

// The program never hands out a file its own reader would refuse or cut
// a picture from.
Status check_written(const fs::path& part) {
  auto read = collection_read::read_collection(part);
  std::string why;
  if (!read) {
    why = read.error().text();
  } else {
    for (const auto& w : read->warnings)
      if (w.kind == collection_read::WarningKind::BrokenImage) why = "a picture does not read back";
  }
  if (why.empty()) return {};
  return Error::io_kind(IoKind::InvalidData, "the written collection does not read back (" + why + "): " + part.string());
}

std::string new_collection_id(std::string_view key) {
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  int local = 0;
  char address[32];
  std::snprintf(address, sizeof address, "0x%zx", reinterpret_cast<std::size_t>(&local));
  const std::string seed =
      std::to_string(nanos) + ":" + std::to_string(::getpid()) + ":" + std::string(key) + ":" + address;
  return hash::sha256_hex(seed).substr(0, 32);
}

// The stored id of this selection, or a new one stored now. A stored value
// that a reader would refuse (a restored or edited setting) is replaced.
Result<std::string> collection_id(db::Db& db, const Selection& selection) {
  const std::string key = collection_id_key(selection);
  VT_TRY_ASSIGN(auto guard, db.lock());
  VT_TRY_ASSIGN(auto stored, db::get_setting(guard.conn(), key));
  if (stored && collection_read::valid_collection_id(*stored)) return *stored;
  std::string id = new_collection_id(key);
  VT_TRY(db::set_setting(guard.conn(), key, id));
  return id;
}

// The extension after the name's last dot, a dot at the very start not counting.
std::string_view extension_of_name(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

}  // namespace

std::string collection_id_key(const Selection& selection) {
  if (selection.kind == Selection::Kind::Library) return "collection_id:library";
  std::vector<int64_t> ids = selection.ids;
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  std::string key = "collection_id:playlists:";
  for (std::size_t i = 0; i < ids.size(); ++i) key += (i ? "," : "") + std::to_string(ids[i]);
  return key;
}

fs::path export_destination(const fs::path& dest) {
  if (naming::scan::eq_ascii_ci(extension_of_name(dest.filename().string()), kExtension)) return dest;
  fs::path out = dest;
  out += ".vantrel";
  return out;
}

fs::path part_path(const fs::path& dest) {
  fs::path part = dest;
  part.replace_extension(kExtension);
  part += ".part";
  return part;
}

Status write_archive(const fs::path& dest, const BuiltCollection& built) {
  const fs::path part = part_path(dest);
  Status written = write_part(part, built);
  if (written) written = check_written(part);
  if (written) written = io::from_platform(platform::rename_replacing(part, dest));
  if (!written) {
    (void)io::remove_file(part);
    return written;
  }
  const fs::path folder = dest.parent_path().empty() ? fs::path(".") : dest.parent_path();
  return io::fsync_dir(folder);
}

Result<BuiltCollection> preview_collection(db::Db& db, const Selection& selection) {
  return build_manifest(db, selection, ExportHeader{});
}

Result<BuiltCollection> export_collection(db::Db& db, const Selection& selection, std::string_view title,
                                          const std::optional<std::string>& sender, const fs::path& dest_given) {
  const fs::path dest = export_destination(dest_given);
  ExportHeader header;
  header.app_version = VANTREL_VERSION;
  VT_TRY_ASSIGN(header.id, collection_id(db, selection));
  header.sender = sender ? trimmed_optional(std::string_view(*sender)) : std::nullopt;
  header.created_at = trash::now_rfc3339(trash::Clock::now());
  header.title = std::string(title);
  VT_TRY_ASSIGN(BuiltCollection built, build_manifest(db, selection, header));
  VT_TRY(write_archive(dest, built));
  if (header.sender) {
    VT_TRY_ASSIGN(auto guard, db.lock());
    VT_TRY(db::set_setting(guard.conn(), kSenderKey, *header.sender));
  }
  return built;
}

Result<std::optional<std::string>> last_collection_sender(db::Db& db) {
  VT_TRY_ASSIGN(auto guard, db.lock());
  return db::get_setting(guard.conn(), kSenderKey);
}

}  // namespace vantrel::collection
