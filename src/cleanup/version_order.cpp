/*
 * Pairs each map with the label and file time of its current version and sorts the pairs by a
 * merge key built from them. The entries only point at the map records, so the caller's records
 * must outlive them.
 */
#include "cleanup/version_order.hpp"

#include "db/versions.hpp"

namespace vantrel::cleanup {

Result<VersionEntry> version_entry(db::Conn& c, const db::MapRecord& m) {
  VT_TRY_ASSIGN(auto current, db::current_map_version(c, m.id));
  if (!current) return VersionEntry{&m, m.version, std::nullopt};
  return VersionEntry{&m, current->version_label, current->file_mtime};
}

void sort_versions(std::vector<VersionEntry>& entries, ordering::PlusSign plus) {
  struct Keyed {
    ordering::VersionMergeKey key;
    VersionEntry entry;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(entries.size());
  for (VersionEntry& e : entries) {
    // The key is built while `e` is still whole; only then is the entry moved in beside it.
    auto key = ordering::version_merge_key(e.map->version, e.label, e.file_time, e.map->id, plus);
    keyed.push_back({std::move(key), std::move(e)});
  }
  ordering::stable_sort(keyed, [](const Keyed& a, const Keyed& b) { return ordering::version_merge_less(a.key, b.key); });
  // Every entry was moved out above, so the sorted ones go back into the same slots.
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i] = std::move(keyed[i].entry);
}

Result<std::vector<VersionEntry>> order_versions(db::Db& db, const std::vector<const db::MapRecord*>& maps) {
  std::vector<VersionEntry> entries;
  entries.reserve(maps.size());
  for (const db::MapRecord* m : maps) {
    VT_TRY_ASSIGN(VersionEntry e, db.with([&](db::Conn& c) { return version_entry(c, *m); }));
    entries.push_back(std::move(e));
  }
  sort_versions(entries);
  return entries;
}

}  // namespace vantrel::cleanup
