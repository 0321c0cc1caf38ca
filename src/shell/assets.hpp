#pragma once
// The interface's files, stored in the program brotli-compressed and found by
// their absolute path ("/index.html", "/assets/index.js") through a perfect
// hash made at build time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantrel::shell::assets {

struct Asset {
  const char* path;
  const char* mime;
  const unsigned char* data;  // compressed
  size_t size;                // compressed size
  size_t raw_size;
};

// Nothing for a path that is no stored file.
const Asset* find(std::string_view path);
// The file's bytes, decompressed once and kept; null when the stored data
// are damaged.
std::shared_ptr<const std::string> read(const Asset& asset);
std::span<const Asset> all();
// Whether the stored set is the built-in placeholder page (the interface was
// not built).
bool is_placeholder();

namespace generated {
extern const bool kPlaceholder;
extern const Asset kAssets[];
extern const size_t kAssetCount;
extern const uint32_t kSeeds[];
extern const size_t kBucketCount;
extern const int32_t kSlots[];
extern const size_t kSlotCount;
}  // namespace generated

}  // namespace vantrel::shell::assets
