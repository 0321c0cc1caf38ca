#pragma once
// A map's picture files. Each map has a folder `<picture root>/<map id>`;
// a picture is stored there once, under the first 16 hex digits of its
// SHA-256 and the extension of its type, so identical bytes always give the
// same file and the same row. Types are told by their leading bytes only;
// nothing is decoded.
//
// The callers hold the pictures lock around an add or a delete, so that an
// add and the removal of the same file cannot interleave; the catalog's lock
// is taken inside, per step.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/result.hpp"
#include "db/screenshots.hpp"
#include "platform/files.hpp"

namespace vantrel::screenshots {

// 20 MiB, inclusive; the messages call it "20 MB".
inline constexpr std::size_t kMaxPictureBytes = 20'971'520;

// "Das Bild ist zu groß (höchstens 20 MB)." / "The image is too large (20 MB max)."
Error image_too_large();

enum class ImageType { Png, Jpeg, Webp };
// PNG (8-byte signature), JPEG (FF D8 FF), WebP (RIFF….WEBP), in this order.
std::optional<ImageType> detect_image_type(std::string_view bytes);
const char* extension_of(ImageType type);

// `<root>/<map id in decimal>`.
std::filesystem::path picture_folder(const std::filesystem::path& root, int64_t map_id);

// Stores the image for the map (checked: map, size, type) and writes or
// finds its row; the picture id.
Result<int64_t> add_screenshot(db::Db& db, const std::filesystem::path& root, int64_t map_id, std::string_view bytes,
                               db::ScreenshotOrigin origin);
// The same for an image file: a regular file of at most the limit, read
// without blocking on a FIFO or device; its name plays no part. With
// Links::Refuse a link in the file's place is not followed (not a file).
Result<int64_t> add_screenshot_from_file(db::Db& db, const std::filesystem::path& root, int64_t map_id,
                                         const std::filesystem::path& file, db::ScreenshotOrigin origin,
                                         platform::Links links = platform::Links::Follow);

// Whether `path` resolves (links followed) to a place at or below the
// resolved `folder`, by whole components; false when either cannot be resolved.
bool is_inside_folder(const std::filesystem::path& path, const std::filesystem::path& folder);

// Deletes the picture's row and then its file, when no row names the file any
// more and it lies in `picture_root` (the data folder's screenshots, where
// every picture we store lies). Not the whole data folder: a catalog from
// outside, such as a restored backup, may name `catalog.db` as a picture. A
// missing file is fine; a file that cannot be removed is logged and stays.
Status delete_screenshot(db::Db& db, const std::filesystem::path& picture_root, int64_t id);

}  // namespace vantrel::screenshots
