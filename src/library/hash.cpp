#include "library/hash.hpp"

#include "platform/sha256.hpp"

namespace vantrel::hash {

Result<std::string> hash_file(const std::filesystem::path& path) {
  // One 64 KiB buffer whatever the file's size.
  auto r = platform::sha256_file(path, 65536);
  if (!r) return Error::io(r.error().code, path.string());
  return std::move(r).value();
}

Result<std::string> hash_regular_file(const std::filesystem::path& path) {
  auto r = platform::sha256_regular_file(path, 65536);
  if (!r) return Error::io(r.error().code, path.string());
  return std::move(r).value();
}

std::string sha256_hex(std::string_view bytes) { return platform::sha256_hex(bytes); }

bool is_hash_text(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace vantrel::hash
