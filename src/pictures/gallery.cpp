/*
 * Filters image addresses, pairs each with a fetch result, and adds the images that arrived to a
 * map. The three steps run in that order, and an error travels inside its Fetched entry until
 * add_images logs and counts it. One bad image therefore does not stop the others.
 */
#include "pictures/gallery.hpp"

#include <set>

#include "core/logging.hpp"
#include "db/db.hpp"
#include "db/screenshots.hpp"
#include "inbox/pugc_info.hpp"
#include "pictures/screenshots.hpp"

namespace vantrel::gallery {

namespace {

constexpr const char* kLogTarget = "quorvik_lib::gallery";

Result<int64_t> add_one(db::Db& db, const std::filesystem::path& root, int64_t map_id, const Fetched& f) {
  if (!f.image) return f.image.error();
  if (f.image.value().size() > kMaxGalleryBytes)
    return Error::user("Das Bild ist größer als 10 MB.", "The image is larger than 10 MB.");
  return screenshots::add_screenshot(db, root, map_id, f.image.value(), db::ScreenshotOrigin::External);
}

}  // namespace

std::vector<std::string> accepted_addresses(const std::vector<std::string>& urls) {
  std::vector<std::string> out;
  // Views into `urls`, which outlives the set, so no text is copied.
  std::set<std::string_view> seen;
  for (const auto& url : urls) {
    // Counts accepted addresses, not inputs: refused and repeated ones use up no place.
    if (out.size() == kMaxAddresses) break;
    if (!pugc_info::is_curseforge_image_url(url) || !seen.insert(url).second) continue;
    out.push_back(url);
  }
  return out;
}

std::vector<Fetched> fetch(const std::vector<std::string>& addresses) {
  std::vector<Fetched> out;
  out.reserve(addresses.size());
  for (const auto& a : addresses)
    out.push_back({a, Error::user("Galerie-Bilder gibt es nur im privaten Build.",
                                  "Gallery images are only available in the private build.")});
  return out;
}

Result<GalleryResult> add_images(db::Db& db, std::mutex& picture_lock, const std::filesystem::path& picture_root,
                                 int64_t map_id, const std::vector<Fetched>& fetched) {
  std::lock_guard hold(picture_lock);
  // A missing map fails the whole call here; otherwise it would show up as one failure per image.
  VT_TRY(db.with([&](db::Conn& c) { return db::check_map_exists(c, map_id); }));
  GalleryResult out;
  for (const auto& f : fetched) {
    auto added = add_one(db, picture_root, map_id, f);
    if (added) {
      ++out.added;
      continue;
    }
    // The reason goes to the log only; the caller gets just the number.
    log::warn(kLogTarget, "Galerie-Bild {} nicht übernommen: {}", f.address, added.error().display());
    ++out.failed;
  }
  return out;
}

}  // namespace vantrel::gallery
