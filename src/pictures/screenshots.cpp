/*
 * Keeps a map's pictures as files named after their content, with one catalog row pointing at each
 * stored path. Both adds check the map first and then share store(), which checks the bytes,
 * writes the file and inserts the row. The delete goes the other way, row before file. Nothing
 * here locks, so callers must keep adds and deletes from overlapping.
 */
#include "pictures/screenshots.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "core/io.hpp"
#include "core/logging.hpp"
#include "db/db.hpp"
#include "db/settings.hpp"
#include "library/hash.hpp"

namespace vantrel::screenshots {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLogTarget = "quorvik_lib::screenshots";

Error not_an_image() { return Error::user("Nur PNG-, JPEG- oder WebP-Bilder.", "Only PNG, JPEG or WebP images."); }

Error not_a_file(const fs::path& path) {
  const std::string p = error::shortened(path.string());
  return Error::user("„" + p + "“ ist keine Datei.", "“" + p + "” is not a file.");
}

Status check_map(db::Db& db, int64_t map_id) {
  return db.with([&](db::Conn& c) { return db::check_map_exists(c, map_id); });
}

// The map's folder with any missing parents; the folders that gained an
// entry are synced so that a stored picture survives a crash.
Status ensure_folder(const fs::path& folder) {
  const fs::path root = folder.parent_path();
  std::error_code ec;
  // Asked before the folders are created, since afterwards the answer would always be yes.
  const bool root_existed = fs::is_directory(root, ec);
  const bool created = fs::create_directories(folder, ec);
  if (ec) return Error::io(ec.value(), "create folder " + folder.string());
  // False without an error means the folder was already there, so no directory entry needs
  // syncing.
  if (!created) return {};
  // A new folder is an entry in its parent: for root/7 the root is synced, and if the root is new
  // as well, so is the folder above it.
  VT_TRY(io::fsync_dir(root));
  if (!root_existed && root.has_parent_path()) VT_TRY(io::fsync_dir(root.parent_path()));
  return {};
}

// Writes the file unless something already bears its name: since the name
// is the content's hash, that is the same picture.
Status store_file(const fs::path& file, std::string_view bytes) {
  if (platform::exists_nofollow(file)) return {};
  auto written = io::write_file_atomic(file, bytes, platform::Replace::No);
  // Covers a file that appeared after the check above; the write does not replace it, and the
  // content is the same.
  if (!written && written.error().kind() == ErrorKind::Io && written.error().os_code() == EEXIST) return {};
  return written;
}

// Size and type checks, the file, then the row. The map was checked.
Result<int64_t> store(db::Db& db, const fs::path& root, int64_t map_id, std::string_view bytes,
                      db::ScreenshotOrigin origin) {
  if (bytes.size() > kMaxPictureBytes) return image_too_large();
  auto type = detect_image_type(bytes);
  if (!type) return not_an_image();
  // The first 16 hex digits of the hash, 64 bits, plus the ending of the detected type. The name
  // or ending of a source file plays no part, so equal bytes get equal names.
  const std::string name = hash::sha256_hex(bytes).substr(0, 16) + "." + extension_of(*type);
  const fs::path folder = picture_folder(root, map_id);
  VT_TRY(ensure_folder(folder));
  const fs::path file = folder / name;
  // The file comes before the row, so a failed write leaves no row pointing at nothing.
  VT_TRY(store_file(file, bytes));
  const std::string path = db::text_of(file);
  return db.with([&](db::Conn& c) { return db::insert_screenshot(c, map_id, path, origin); });
}

}  // namespace

Error image_too_large() {
  return Error::user("Das Bild ist zu groß (höchstens 20 MB).", "The image is too large (20 MB max).");
}

std::optional<ImageType> detect_image_type(std::string_view b) {
  static constexpr std::string_view kPng("\x89PNG\r\n\x1a\n", 8);
  static constexpr std::string_view kJpeg("\xff\xd8\xff", 3);
  if (b.starts_with(kPng)) return ImageType::Png;
  if (b.starts_with(kJpeg)) return ImageType::Jpeg;
  // Bytes 4 to 7 of a RIFF file hold its size and are passed over; the type stands in bytes 8 to
  // 11, hence the minimum of 12.
  if (b.size() >= 12 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP") return ImageType::Webp;
  return std::nullopt;
}

const char* extension_of(ImageType type) {
  switch (type) {
    case ImageType::Png: return "png";
    case ImageType::Jpeg: return "jpg";
    case ImageType::Webp: break;
  }
  return "webp";
}

fs::path picture_folder(const fs::path& root, int64_t map_id) { return root / std::to_string(map_id); }

Result<int64_t> add_screenshot(db::Db& db, const fs::path& root, int64_t map_id, std::string_view bytes,
                               db::ScreenshotOrigin origin) {
  // Checked before store(), which would otherwise create a folder for a map that does not exist.
  VT_TRY(check_map(db, map_id));
  return store(db, root, map_id, bytes, origin);
}

Result<int64_t> add_screenshot_from_file(db::Db& db, const fs::path& root, int64_t map_id, const fs::path& file,
                                         db::ScreenshotOrigin origin, platform::Links links) {
  VT_TRY(check_map(db, map_id));
  // The size limit goes into the read, so an oversized file is reported as an outcome and not as
  // an I/O error.
  auto opened = platform::read_regular_file(file, kMaxPictureBytes, links);
  // The path comes from the caller: the error quotes only its start.
  if (!opened) return Error::io(opened.error().code, "read " + error::shortened(file.string()));
  platform::BoundedRead read = std::move(opened).value();
  switch (read.outcome) {
    case platform::BoundedRead::Outcome::NotRegular: return not_a_file(file);
    case platform::BoundedRead::Outcome::TooLarge: return image_too_large();
    case platform::BoundedRead::Outcome::Read: break;
  }
  return store(db, root, map_id, read.bytes, origin);
}

// Compares resolved paths, so links and ".." cannot make an outside file look inside. canonical()
// fails on a path that does not exist, and the answer is then false.
bool is_inside_folder(const fs::path& path, const fs::path& folder) {
  std::error_code e1, e2;
  const fs::path p = fs::canonical(path, e1);
  const fs::path f = fs::canonical(folder, e2);
  if (e1 || e2) return false;
  return db::path_within(p, f);
}

Status delete_screenshot(db::Db& db, const fs::path& picture_root, int64_t id) {
  VT_TRY_ASSIGN(db::DeletedScreenshot gone, db.with([&](db::Conn& c) { return db::delete_screenshot_row(c, id); }));
  // The file stays if its path is still in use or lies outside the picture folder. A file that is
  // already gone also ends here, as a success.
  if (gone.path_in_use || !is_inside_folder(gone.path, picture_root)) return {};
  if (::unlink(gone.path.c_str()) != 0 && errno != ENOENT) {
    // Saved first, because the calls that build the log line may change errno. The row is already
    // deleted, so a file that cannot be removed is only logged and the delete still succeeds.
    const int err = errno;
    log::warn(kLogTarget, "Bild {} nicht gelöscht: {}", gone.path, Error::io(err).display());
  }
  return {};
}

}  // namespace vantrel::screenshots
