#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "db/map_record.hpp"

namespace vantrel::db {

// List positions by map id: a table indexed by id when the ids are dense,
// as the catalog hands them out, so that the look-ups of the playlist and
// variant steps stay within a few pages; a hash map otherwise.
class IdIndex {
 public:
  explicit IdIndex(const std::vector<MapRecord>& maps) {
    int64_t top = 0;
    bool dense = true;
    for (const auto& m : maps) {
      if (m.id < 0) dense = false;
      top = std::max(top, m.id);
    }
    dense = dense && static_cast<uint64_t>(top) <= 4 * static_cast<uint64_t>(maps.size()) + 1024;
    if (dense) {
      table_.assign(static_cast<std::size_t>(top) + 1, kNone);
      for (std::size_t i = 0; i < maps.size(); ++i) table_[static_cast<std::size_t>(maps[i].id)] = i;
    } else {
      hashed_.reserve(maps.size());
      for (std::size_t i = 0; i < maps.size(); ++i) hashed_.emplace(maps[i].id, i);
    }
    dense_ = dense;
  }
  std::optional<std::size_t> find(int64_t id) const {
    if (dense_) {
      if (id < 0 || static_cast<uint64_t>(id) >= table_.size() || table_[static_cast<std::size_t>(id)] == kNone)
        return std::nullopt;
      return table_[static_cast<std::size_t>(id)];
    }
    if (auto it = hashed_.find(id); it != hashed_.end()) return it->second;
    return std::nullopt;
  }

 private:
  static constexpr std::size_t kNone = SIZE_MAX;
  bool dense_ = false;
  std::vector<std::size_t> table_;
  std::unordered_map<int64_t, std::size_t> hashed_;
};

}  // namespace vantrel::db
