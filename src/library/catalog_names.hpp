#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/result.hpp"
#include "db/db.hpp"
#include "library/placement.hpp"

namespace vantrel::placement {

// The catalog's names as the name tests see them: every map's file name and
// every stored version file name, compared as the catalog compares them
// (SQLite's NOCASE: ASCII letters only). Read once per plan instead of two
// table scans per tested name; an align keeps it up to date with its own
// moves, and nothing else renames files while the placement lock is held.
inline std::string fold(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return out;
}

struct CatalogNames {
  // The ids bearing one folded name: nearly always one, kept without a list.
  struct Ids {
    int64_t first = 0;
    std::vector<int64_t> more;
  };
  std::unordered_map<std::string, Ids> maps;  // folded file name → map ids
  std::unordered_set<std::string> stored;     // folded stored version names

  // No other map bears the name and no stored version file does.
  bool free_for(const std::string& key, int64_t map_id) const {
    if (stored.count(key)) return false;
    auto it = maps.find(key);
    if (it == maps.end()) return true;
    const Ids& ids = it->second;
    return ids.first == map_id && std::all_of(ids.more.begin(), ids.more.end(), [&](int64_t id) { return id == map_id; });
  }
  void add(std::string key, int64_t map_id) {
    auto [it, fresh] = maps.try_emplace(std::move(key));
    if (fresh)
      it->second.first = map_id;
    else
      it->second.more.push_back(map_id);
  }
  void remove(const std::string& key, int64_t map_id) {
    auto it = maps.find(key);
    if (it == maps.end()) return;
    Ids& ids = it->second;
    if (ids.first == map_id) {
      if (ids.more.empty()) {
        maps.erase(it);
        return;
      }
      ids.first = ids.more.back();
      ids.more.pop_back();
    } else if (auto at = std::find(ids.more.begin(), ids.more.end(), map_id); at != ids.more.end()) {
      ids.more.erase(at);
    }
  }
};

// The catalog's names, read once on first need: a plan that parks nothing
// and an aligned test need none. One object per pass carries them from the
// plan to the moves that keep them up to date.
class LazyNames {
 public:
  explicit LazyNames(db::Db& db) : db_(db) {}
  // The names, read now unless read before; `maps` are the plan's records,
  // whose file names are the catalog's.
  Result<CatalogNames*> get(const std::unordered_map<int64_t, PlacedMap>& maps) {
    if (names_) return &*names_;
    CatalogNames out;
    out.maps.reserve(maps.size());
    for (const auto& [id, m] : maps) out.add(fold(m.filename), id);
    VT_TRY_ASSIGN(auto g, db_.lock());
    VT_TRY_ASSIGN(db::Stmt st,
                  g.conn().prepare("SELECT stored_filename FROM map_versions WHERE stored_filename IS NOT NULL"));
    VT_TRY(st.each([&](db::Stmt& r) { out.stored.insert(fold(r.col_text(0))); }));
    names_ = std::move(out);
    return &*names_;
  }

 private:
  db::Db& db_;
  std::optional<CatalogNames> names_;
};

}  // namespace vantrel::placement
