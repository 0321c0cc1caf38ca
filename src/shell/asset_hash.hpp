#pragma once
// The hash of the embedded assets' lookup, shared by the build step that
// makes the table and the program that reads it.
#include <cstdint>
#include <string_view>

namespace vantrel::shell {

constexpr uint64_t asset_hash(uint32_t seed, std::string_view key) {
  uint64_t h = 0xcbf29ce484222325ull ^ (uint64_t{seed} * 0x9e3779b97f4a7c15ull);
  for (unsigned char c : key) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

}  // namespace vantrel::shell
