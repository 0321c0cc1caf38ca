/*
 * Hashes files through the platform layer, turning its failures into Io errors with the path, and
 * spreads a list of files over several threads that share one counter.
 */
#include "library/hash.hpp"

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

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

// The core count may be reported as 0, which becomes 1; 32 becomes 16.
unsigned hashing_threads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 16u); }

std::vector<Result<std::string>> hash_regular_files(const std::vector<std::filesystem::path>& paths) {
  std::vector<std::optional<Result<std::string>>> slots(paths.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // Each index is handed out once, so no two threads write the same slot and results keep the
    // order of the paths.
    for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) slots[i].emplace(hash_regular_file(paths[i]));
  };
  // The caller works too: 3 paths on 8 cores start 2 threads.
  const std::size_t helpers = std::min<std::size_t>(hashing_threads(), paths.size());
  std::vector<std::thread> threads;
  for (std::size_t t = 1; t < helpers; ++t) threads.emplace_back(work);
  work();
  // All slots are filled only after the joins.
  for (auto& t : threads) t.join();
  std::vector<Result<std::string>> out;
  out.reserve(paths.size());
  for (auto& s : slots) out.push_back(std::move(*s));
  return out;
}

std::string sha256_hex(std::string_view bytes) { return platform::sha256_hex(bytes); }

bool is_hash_text(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace vantrel::hash
