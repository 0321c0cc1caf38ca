#pragma once
// Gallery images of a map's page on the mod site. This build fetches none:
// every accepted address gets the not-available error in place of the
// image, without any network access, and counts as failed. The adding half
// takes whatever the fetch gave, so it stays the one path a fetched image
// would go.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::gallery {

// At most this many addresses of one call are taken; the rest are ignored.
inline constexpr std::size_t kMaxAddresses = 13;
// 10 MiB, inclusive: below the limit of any picture.
inline constexpr std::size_t kMaxGalleryBytes = 10'485'760;

// The entries that are the mod site's image addresses, each text once
// (exact comparison), in their order, at most `kMaxAddresses`.
std::vector<std::string> accepted_addresses(const std::vector<std::string>& urls);

// What the fetch gave for one address: the image bytes or why not.
struct Fetched {
  std::string address;
  Result<std::string> image;
};
// The fetch step: in this build, "Gallery images are only available in the
// private build." for each address.
std::vector<Fetched> fetch(const std::vector<std::string>& addresses);

struct GalleryResult {
  uint32_t added = 0;
  uint32_t failed = 0;
};
// Adds each fetched image of at most 10 MiB to the map as an external
// picture, holding `picture_lock` throughout; each failure is logged as a
// warning and counted. A missing map is refused before anything is counted.
Result<GalleryResult> add_images(db::Db& db, std::mutex& picture_lock, const std::filesystem::path& picture_root,
                                 int64_t map_id, const std::vector<Fetched>& fetched);

}  // namespace vantrel::gallery
