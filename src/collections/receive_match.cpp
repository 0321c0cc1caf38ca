// Matching a received item to an own map: earlier answers first, then the
// files, then the original file name.
#include "collections/collection_store.hpp"
#include "naming/scan.hpp"
#include "platform/text.hpp"

namespace vantrel::collection_store {
namespace {

// Both the index build and the look-up fold names through this one helper; if only one side
// changed, equal names would stop meeting.
std::string ascii_lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = naming::scan::ascii_lower(c);
  return out;
}

// Reads (hash, item's row) pairs of the collection's items that `where` picks.
template <class F>
Status each_answered_hash(db::Conn& c, int64_t collection_id, std::string_view sql, F&& f) {
  VT_TRY_ASSIGN(db::Stmt st, c.prepare(sql, collection_id));
  return st.each(std::forward<F>(f));
}

}  // namespace

// Without an id there are no earlier answers and both maps stay empty. On a repeated receive this
// has to run before the old item rows are deleted, since both queries join through them. Answers
// are keyed by file hash because the new items get new row ids.
Result<EarlierAnswers> earlier_answers(db::Conn& c, std::optional<int64_t> collection_id) {
  EarlierAnswers out;
  if (!collection_id) return out;
  VT_TRY(each_answered_hash(
      c, *collection_id,
      "SELECT h.file_hash, i.map_id, i.match_kind, i.adopted FROM collection_items i "
      "JOIN collection_item_hashes h ON h.item_id = i.id WHERE i.collection_id = ?1 AND i.map_id IS NOT NULL "
      "AND (i.match_kind = 'name_confirmed' OR i.adopted = 1) ORDER BY i.id, h.rowid",
      [&](db::Stmt& s) {
        // Assignment overwrites, so with a hash under several items the last row in the query's
        // order wins: items 4 and 9 sharing one leave the decision of item 9.
        out.kept[s.col_text(0)] = KeptDecision{s.col_int(1), s.col_text(2), s.col_int(3) != 0};
      }));
  VT_TRY(each_answered_hash(c, *collection_id,
                            "SELECT h.file_hash, i.declined_map_id FROM collection_items i "
                            "JOIN collection_item_hashes h ON h.item_id = i.id WHERE i.collection_id = ?1 "
                            "AND i.declined_map_id IS NOT NULL ORDER BY i.id, h.rowid",
                            [&](db::Stmt& s) { out.declined[s.col_text(0)] = s.col_int(1); }));
  return out;
}

// Versions are tried in manifest order, and the first hash with any hit decides, even if a later
// version would hit a current file.
Result<std::optional<int64_t>> find_map_by_hash(db::Conn& c, const std::vector<ManifestVersion>& versions) {
  for (const auto& v : versions) {
    VT_TRY_ASSIGN(db::Stmt st, c.prepare("SELECT map_id, is_current FROM map_versions WHERE file_hash = ?1 "
                                         "UNION ALL SELECT id, 1 FROM maps WHERE file_hash = ?1",
                                         v.sha256));
    std::optional<int64_t> best;
    int64_t best_rank = -1;
    VT_TRY(st.each([&](db::Stmt& s) {
      // A current file outranks an older version, and among equals the first row stays. Rows (12,
      // 0), (7, 1), (9, 1) give 12, then 7, and 9 is not taken because 1 > 1 fails. Rows from maps
      // always count as current.
      const int64_t rank = s.col_int(1) != 0 ? 1 : 0;
      if (rank > best_rank) {
        best = s.col_int(0);
        best_rank = rank;
      }
    }));
    if (best) return best;
  }
  return std::optional<int64_t>{};
}

Result<MapNameIndex> MapNameIndex::build(db::Conn& c) {
  MapNameIndex index;
  // emplace keeps the first entry of a name, so with ORDER BY id the row with the lowest id wins.
  auto fill = [&](std::string_view sql, std::unordered_map<std::string, int64_t>& into) -> Status {
    VT_TRY_ASSIGN(db::Stmt st, c.prepare(sql));
    return st.each([&](db::Stmt& s) { into.emplace(ascii_lowered(s.col_text(0)), s.col_int(1)); });
  };
  VT_TRY(fill("SELECT original_filename, id FROM maps WHERE original_filename IS NOT NULL ORDER BY id",
              index.maps_));
  VT_TRY(fill("SELECT original_filename, map_id FROM map_versions WHERE original_filename IS NOT NULL ORDER BY id",
              index.versions_));
  return index;
}

// Names in maps go before those in map_versions. An empty name and "unknown.pugc" match nothing,
// even if the catalog holds them.
std::optional<int64_t> MapNameIndex::find(const std::optional<std::string>& original_filename) const {
  if (!original_filename) return std::nullopt;
  const std::string key = ascii_lowered(text::trim(*original_filename));
  if (key.empty() || key == "unknown.pugc") return std::nullopt;
  if (auto m = maps_.find(key); m != maps_.end()) return m->second;
  if (auto v = versions_.find(key); v != versions_.end()) return v->second;
  return std::nullopt;
}

// Reads both tables for a single look-up; for many items, build one index and pass it to
// match_item.
Result<std::optional<int64_t>> find_map_by_name(db::Conn& c, const std::optional<std::string>& original_filename) {
  if (!original_filename) return std::optional<int64_t>{};
  VT_TRY_ASSIGN(MapNameIndex index, MapNameIndex::build(c));
  return index.find(original_filename);
}

Result<ItemMatch> match_item(db::Conn& c, const EarlierAnswers& earlier, const MapNameIndex& names,
                             const ManifestMap& map) {
  ItemMatch m;
  if (!earlier.kept.empty()) {
    for (const auto& v : map.versions) {
      auto k = earlier.kept.find(v.sha256);
      if (k == earlier.kept.end()) continue;
      m.count = ItemMatch::Count::Have;
      m.map_id = k->second.map_id;
      m.match_kind = k->second.match_kind;
      m.adopted = k->second.adopted;
      return m;
    }
  }
  // Only the first version with a declined answer counts.
  std::optional<int64_t> declined;
  for (const auto& v : map.versions) {
    auto d = earlier.declined.find(v.sha256);
    if (d == earlier.declined.end()) continue;
    declined = d->second;
    break;
  }
  // A file hit overrides an earlier decline and returns before the decline is copied into the
  // match.
  VT_TRY_ASSIGN(std::optional<int64_t> by_hash, find_map_by_hash(c, map.versions));
  if (by_hash) {
    m.count = ItemMatch::Count::Have;
    m.map_id = by_hash;
    m.match_kind = "hash";
    return m;
  }
  m.declined_map_id = declined;
  const std::optional<int64_t> candidate = names.find(map.original_filename);
  // The declined map is not suggested again: candidate 7 with declined 7 suggests nothing, with
  // declined 5 it suggests 7. With no decline, any candidate passes.
  if (candidate && candidate != declined) {
    m.count = ItemMatch::Count::Possible;
    m.suggested_map_id = candidate;
  }
  return m;
}

}  // namespace vantrel::collection_store
