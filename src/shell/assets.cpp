#include "shell/assets.hpp"

#include <brotli/decode.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "shell/asset_hash.hpp"

namespace vantrel::shell::assets {

using namespace generated;

const Asset* find(std::string_view path) {
  uint32_t seed = kSeeds[asset_hash(0, path) % kBucketCount];
  int32_t i = kSlots[asset_hash(seed, path) % kSlotCount];
  if (i < 0 || kAssets[i].path != path) return nullptr;
  return &kAssets[i];
}

namespace {
std::optional<std::string> decode(const Asset& asset) {
  std::string out(asset.raw_size, '\0');
  size_t out_size = asset.raw_size;
  auto rc = BrotliDecoderDecompress(asset.size, asset.data, &out_size, reinterpret_cast<uint8_t*>(out.data()));
  if (rc != BROTLI_DECODER_RESULT_SUCCESS || out_size != asset.raw_size) return std::nullopt;
  return out;
}
}  // namespace

std::shared_ptr<const std::string> read(const Asset& asset) {
  // Decoding the interface's script took 3.4 ms a request, longer than
  // serving a picture; the few decoded files (a few MiB) stay for the
  // process's life. The lock is held while decoding, so a file is decoded
  // once even when the page asks for it on several connections at once.
  static std::mutex mu;
  static std::unordered_map<const Asset*, std::shared_ptr<const std::string>> decoded;
  std::lock_guard<std::mutex> hold(mu);
  if (auto it = decoded.find(&asset); it != decoded.end()) return it->second;
  auto bytes = decode(asset);
  if (!bytes) return nullptr;
  auto kept = std::make_shared<const std::string>(std::move(*bytes));
  decoded.emplace(&asset, kept);
  return kept;
}

std::span<const Asset> all() { return {kAssets, kAssetCount}; }

bool is_placeholder() { return kPlaceholder; }

}  // namespace vantrel::shell::assets
