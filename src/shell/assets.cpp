#include "shell/assets.hpp"

#include <brotli/decode.h>

#include <cstring>

#include "shell/asset_hash.hpp"

namespace vantrel::shell::assets {

using namespace generated;

const Asset* find(std::string_view path) {
  uint32_t seed = kSeeds[asset_hash(0, path) % kBucketCount];
  int32_t i = kSlots[asset_hash(seed, path) % kSlotCount];
  if (i < 0 || kAssets[i].path != path) return nullptr;
  return &kAssets[i];
}

std::optional<std::string> read(const Asset& asset) {
  std::string out(asset.raw_size, '\0');
  size_t out_size = asset.raw_size;
  auto rc = BrotliDecoderDecompress(asset.size, asset.data, &out_size, reinterpret_cast<uint8_t*>(out.data()));
  if (rc != BROTLI_DECODER_RESULT_SUCCESS || out_size != asset.raw_size) return std::nullopt;
  return out;
}

std::span<const Asset> all() { return {kAssets, kAssetCount}; }

bool is_placeholder() { return kPlaceholder; }

}  // namespace vantrel::shell::assets
