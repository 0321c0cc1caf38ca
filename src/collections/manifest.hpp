#pragma once
// The records of a collection file's manifest ("manifest.json" of a
// `.vantrel` archive) and the bounds every reader and the writer share. The
// reader (collection_read) fills them from a stranger's file, the export
// (collection) from the library; both sides read the limits from here, so
// the writer never makes a file its own reader refuses.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::collection {

inline constexpr std::string_view kFormat = "vantrel-collection";
inline constexpr uint32_t kFormatVersion = 1;
inline constexpr std::string_view kManifestName = "manifest.json";
inline constexpr std::string_view kImagesPrefix = "images/";

enum class CollectionScope { Library, Playlists };
// "library" or "playlists".
const char* scope_text(CollectionScope s);

struct ManifestCategory {
  std::string name;
  std::optional<std::string> color;
  std::optional<std::string> icon;
  bool operator==(const ManifestCategory&) const = default;
};

struct ManifestPlaylist {
  std::string name;
  bool favorites = false;
  std::optional<std::string> theme_category;
  std::vector<std::string> maps;  // map keys in playlist order
  bool operator==(const ManifestPlaylist&) const = default;
};

struct ManifestVersion {
  std::string sha256;
  std::string label;  // "" when the version has none
  bool current = false;
  bool operator==(const ManifestVersion&) const = default;
};

struct ManifestVariant {
  std::optional<std::string> label;
  bool fix = false;
  std::optional<std::string> of;  // key of another map of the same file
  std::optional<std::string> of_name;
  bool operator==(const ManifestVariant&) const = default;
};

struct ManifestMap {
  std::string key;
  std::string name;
  std::optional<std::string> creator;
  std::optional<std::string> version;
  std::optional<std::string> category;
  std::vector<std::string> tags;
  std::optional<int32_t> rating;
  std::optional<std::string> notes;
  std::optional<std::string> source_url;
  std::optional<std::string> original_filename;
  std::optional<int64_t> file_size;
  std::vector<ManifestVersion> versions;
  std::optional<ManifestVariant> variant;
  std::vector<std::string> images;  // full entry names, in picture order
  bool operator==(const ManifestMap&) const = default;
};

struct Manifest {
  std::string format{kFormat};
  uint32_t format_version = kFormatVersion;
  std::string id;
  std::string title;
  std::optional<std::string> sender;
  std::string created_at;
  std::string app_version;
  CollectionScope scope = CollectionScope::Library;
  std::vector<ManifestCategory> categories;
  std::vector<ManifestPlaylist> playlists;
  std::vector<ManifestMap> maps;
  bool operator==(const Manifest&) const = default;
};

// The limits of one read (and so of every file the export writes).
struct ReadLimits {
  uint64_t max_file_bytes = 104'857'600;      // the file on disk
  uint64_t max_entries = 2000;                // entries of the central directory
  uint64_t max_manifest_bytes = 4'194'304;    // "manifest.json" inflated
  uint64_t max_image_bytes = 20'971'520;      // one picture inflated
  uint64_t max_total_bytes = 314'572'800;     // manifest and pictures inflated together
  uint64_t max_maps = 2000;
  uint64_t max_playlists = 200;
  // Receiving creates every category it does not know; a file may not make
  // a library grow by more than this.
  uint64_t max_categories = 500;
  uint64_t max_images_per_map = 20;
  // A picture's declared size: the web view decodes what it shows.
  uint32_t max_picture_side = 16'384;
  uint64_t max_picture_pixels = uint64_t{64} << 20;
};
inline constexpr ReadLimits kLimits{};

// The picture types a collection carries, told by their leading bytes.
enum class PictureType { Png, Jpg, Webp };
// "png", "jpg", "webp".
const char* extension_of(PictureType t);
// The type the bytes begin as, or none for anything else.
std::optional<PictureType> picture_type(std::string_view bytes);

// The size a picture's header declares (PNG IHDR, JPEG SOFn, WebP VP8,
// VP8L or VP8X), or none when the header cannot be read.
struct PixelSize {
  uint32_t width = 0, height = 0;
};
std::optional<PixelSize> declared_size(std::string_view bytes, PictureType type);
// Whether the declared size stays within the limits' side and area.
bool within_pixel_limits(PixelSize size, const ReadLimits& limits = kLimits);

}  // namespace vantrel::collection
