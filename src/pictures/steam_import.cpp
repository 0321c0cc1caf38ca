/*
 * Reads listed Steam pictures for a preview and adds them to a map. Both paths check a file's own
 * metadata first, for a clear refusal, and then read with links refused, since the file can change
 * between the check and the read. preview prefers the thumbnail and falls back to the picture;
 * import looks up each id in the given shots and gathers failures as texts, so one bad picture
 * does not stop the rest.
 */
#include "pictures/steam_import.hpp"

#include <sys/stat.h>

#include "core/io.hpp"
#include "db/screenshots.hpp"
#include "pictures/screenshots.hpp"
#include "platform/text.hpp"

namespace vantrel::steam {

namespace {

Error image_gone() { return Error::user("Das Bild ist nicht mehr da.", "The image is gone."); }

// lstat: none when it can't be read.
std::optional<struct stat> own_metadata(const fs::path& p) {
  // c_str() ends at a NUL byte, so such a path would name a different file.
  struct stat st {};
  if (p.native().find('\0') != std::string::npos || ::lstat(p.c_str(), &st) != 0) return std::nullopt;
  return st;
}

// A FIFO or device passes here; read_image turns it away through the NotRegular outcome of the
// read.
bool gone(const std::optional<struct stat>& st) { return !st || S_ISDIR(st->st_mode) || S_ISLNK(st->st_mode); }

}  // namespace

Result<std::string> read_image(const fs::path& path) {
  const auto st = own_metadata(path);
  if (gone(st)) return image_gone();
  // Refuses by the reported size before anything is read; the checks after the read cover a file
  // that changed since.
  if (static_cast<uint64_t>(st->st_size) > screenshots::kMaxPictureBytes) return screenshots::image_too_large();
  VT_TRY_ASSIGN(platform::BoundedRead read,
                io::read_regular_file(path, screenshots::kMaxPictureBytes, platform::Links::Refuse));
  switch (read.outcome) {
    case platform::BoundedRead::Outcome::NotRegular: return image_gone();
    case platform::BoundedRead::Outcome::TooLarge: return screenshots::image_too_large();
    case platform::BoundedRead::Outcome::Read: break;
  }
  // One byte past the limit was read: the file grew since it was checked,
  // and its first 20 MiB are not the picture.
  if (read.bytes.size() > screenshots::kMaxPictureBytes) return screenshots::image_too_large();
  auto type = screenshots::detect_image_type(read.bytes);
  // WebP is recognized by its bytes but refused here, so a WebP file named "a.png" fails too.
  if (!type || *type == screenshots::ImageType::Webp)
    return Error::user("Nur PNG- oder JPEG-Bilder.", "Only PNG or JPEG images.");
  // The move is needed: a member of a local is not moved by a plain return, and up to 20 MiB would
  // be copied.
  return std::move(read.bytes);
}

Result<std::string> preview(const fs::path& picture, const std::optional<fs::path>& thumbnail) {
  // Any failure of the thumbnail is dropped, not reported; what the caller sees then comes from
  // the picture.
  if (thumbnail) {
    if (auto bytes = read_image(*thumbnail)) return bytes;  // else the picture itself
  }
  const auto st = own_metadata(picture);
  // Exactly 3145728 bytes still get a preview. What is not a regular file skips this test, so that
  // read_image gives the fitting refusal.
  if (st && S_ISREG(st->st_mode) && static_cast<uint64_t>(st->st_size) > kMaxPreviewBytes)
    return Error::user("Keine Vorschau – das Bild ist zu groß.", "No preview — the image is too large.");
  return read_image(picture);
}

ImportResult import(db::Db& db, std::mutex& picture_lock, const fs::path& picture_root,
                    const std::map<std::string, SteamShot>& shots, int64_t map_id,
                    const std::vector<std::string>& ids) {
  std::lock_guard hold(picture_lock);
  ImportResult out;
  for (const auto& id : ids) {
    auto shot = shots.find(id);
    if (shot == shots.end()) {
      out.failed.push_back(Error::user("Ein Bild ist nicht mehr in der Liste – bitte neu öffnen.",
                                       "An image is no longer in the list — please open it again.")
                               .text());
      continue;
    }
    const fs::path& path = shot->second.path;
    // The lambda lets the early refusal and the result of the add share one type and one handling
    // below.
    auto added = [&]() -> Result<int64_t> {
      if (gone(own_metadata(path))) return image_gone();
      return screenshots::add_screenshot_from_file(db, picture_root, map_id, path, db::ScreenshotOrigin::Own,
                                                   platform::Links::Refuse);
    }();
    if (added) {
      ++out.added;
    } else {
      // File names may hold any bytes, so the name is made valid UTF-8 before it joins the
      // message.
      out.failed.push_back(text::to_valid_utf8(path.filename().native()) + ": " + error::user_message(added.error()));
    }
  }
  return out;
}

}  // namespace vantrel::steam
