// Writing a built collection, and the export, preview and last-sender work
// of the commands.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "collections/collection.hpp"
#include "collections/collection_read.hpp"
#include "collections/zip_archive.hpp"
#include "collections/zip_file_source.hpp"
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
// Without a dot: extension_of_name returns none either, and replace_extension puts one in by
// itself.
constexpr std::string_view kExtension = "vantrel";

// A picture as libzip copies it into the archive: read again from its
// file, hashed and counted on the way, and refused when it is no longer the
// picture the build saw (another size, other bytes) or gone.
class PictureCopy : public zip::FileSource {
 public:
  explicit PictureCopy(const PictureEntry& e) : FileSource(e.path, e.size, Links::Follow), hash_(e.hash) {}

 protected:
  Error changed_error() const override { return picture_changed(text::to_valid_utf8(path().string())); }
  Result<bool> opened(int) override {
    // A fresh digest for each opening, so bytes hashed in an earlier pass can't mix into this one.
    sha_ = std::make_unique<platform::Sha256>();
    return true;
  }
  bool bytes_read(const void* data, std::size_t got, uint64_t copied) override {
    // Stops a file that grew past the reader's own picture limit while it is being copied.
    if (copied > kLimits.max_image_bytes) return false;
    sha_->update(data, got);
    return true;
  }
  // Compares the digest of the bytes just copied with the one from the build, which also catches a
  // changed file of unchanged size.
  bool ended() override { return sha_->hex() == hash_; }

 private:
  std::string hash_;
  std::unique_ptr<platform::Sha256> sha_;
};

Status write_part(const fs::path& part, const BuiltCollection& built) {
  VT_TRY_ASSIGN(platform::OutputFile file, io::from_platform(platform::OutputFile::create(part)));
  // Declared before the writer so that the sources outlive it: libzip reads a source when the
  // archive is closed, not when the entry is added.
  zip::FileSources copies;
  {
    VT_TRY_ASSIGN(zip::Writer writer, zip::Writer::create(file));
    VT_TRY(writer.add_buffer(kManifestName, built.manifest_text, zip::Compression::Deflate));
    // The picture formats are compressed already, so they are stored as they are; only the JSON
    // text is deflated.
    for (const auto& p : built.pictures)
      VT_TRY(copies.add(writer, p.name, std::make_unique<PictureCopy>(p), zip::Compression::Store));
    VT_TRY(copies.finish(writer));
  }
  // Runs after the inner block, when the writer is gone and the archive is complete; an earlier
  // sync would miss its last bytes.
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
    // Other repairs, such as a shortened text, don't fail the export; only a picture the reader
    // drops does.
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
  // 32 hexadecimal digits fit the rule of 1 to 64 letters, digits and "-" that valid_collection_id
  // applies when the id is read again.
  return hash::sha256_hex(seed).substr(0, 32);
}

// The stored id of this selection, or a new one stored now. A stored value
// that a reader would refuse (a restored or edited setting) is replaced.
Result<std::string> collection_id(db::Db& db, const Selection& selection) {
  const std::string key = collection_id_key(selection);
  // Held across the look-up and the store, so two exports of one selection can't each store an id
  // of their own. It is released on return, before the caller builds the manifest.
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
  // Order and repeats must not matter: playlists 7, 3, 7 and 3, 7 both give
  // "collection_id:playlists:3,7" and so share one id, by which a receiver knows an update.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  std::string key = "collection_id:playlists:";
  for (std::size_t i = 0; i < ids.size(); ++i) key += (i ? "," : "") + std::to_string(ids[i]);
  return key;
}

fs::path export_destination(const fs::path& dest) {
  // "mix.VANTREL" stays as it is, "mix.zip" becomes "mix.zip.vantrel", and a bare ".vantrel"
  // counts as having no extension and becomes ".vantrel.vantrel".
  if (naming::scan::eq_ascii_ci(extension_of_name(dest.filename().string()), kExtension)) return dest;
  fs::path out = dest;
  out += ".vantrel";
  return out;
}

fs::path part_path(const fs::path& dest) {
  // "mix.VANTREL" gives "mix.vantrel.part" in the same folder, so the later rename stays within
  // one file system.
  fs::path part = dest;
  part.replace_extension(kExtension);
  part += ".part";
  return part;
}

Status write_archive(const fs::path& dest, const BuiltCollection& built) {
  const fs::path part = part_path(dest);
  // Each step runs only if the one before succeeded. The destination is touched by the rename
  // alone, so a failed write or check leaves an earlier export there intact.
  Status written = write_part(part, built);
  if (written) written = check_written(part);
  if (written) written = io::from_platform(platform::rename_replacing(part, dest));
  if (!written) {
    (void)io::remove_file(part);
    return written;
  }
  // A bare file name has an empty parent, which stands for the current folder. Syncing the folder
  // makes the rename itself last through a power loss.
  const fs::path folder = dest.parent_path().empty() ? fs::path(".") : dest.parent_path();
  return io::fsync_dir(folder);
}

Result<BuiltCollection> preview_collection(db::Db& db, const Selection& selection) {
  // An empty header is enough for the counts, and no id is made or stored for a mere preview.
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
  // Remembered only once the file is written. An export without a sender leaves the earlier one
  // stored.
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
