// The scan's hashing threads: each takes the next file of the list, hashes
// it and, when a pass will want it, reads its origin, then wakes the scan.
#include <algorithm>

#include "library/hash.hpp"
#include "library/scan_state.hpp"

namespace vantrel::scanner::detail {

void Hashing::start(std::vector<MapFile*> files, std::unordered_set<const MapFile*> want_origin) {
  files_ = std::move(files);
  want_origin_ = std::move(want_origin);
  for (MapFile* f : files_) f->queued = true;
  unsigned n = hash::hashing_threads();
  n = static_cast<unsigned>(std::min<std::size_t>(n, files_.size()));
  for (unsigned t = 0; t < n; ++t) threads_.emplace_back([this] { work(); });
}

bool Hashing::wait(const MapFile& f, std::optional<Clock::time_point> until) {
  std::unique_lock lk(mu_);
  if (until) return cv_.wait_until(lk, *until, [&] { return f.done; });
  cv_.wait(lk, [&] { return f.done; });
  return true;
}

void Hashing::stop() {
  stopping_ = true;
  for (auto& t : threads_) t.join();
  threads_.clear();
}

void Hashing::work() {
  for (std::size_t i; !stopping_ && (i = next_.fetch_add(1)) < files_.size();) {
    MapFile& f = *files_[i];
    f.hash = hash::hash_file(f.path);
    if (want_origin_.count(&f)) {
      f.origin = source::read_zone_identifier(f.path);
      f.origin_read = true;
    }
    {
      std::lock_guard lk(mu_);
      f.done = true;
    }
    cv_.notify_all();
  }
}

}  // namespace vantrel::scanner::detail
