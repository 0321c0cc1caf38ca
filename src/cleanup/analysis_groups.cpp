// Groups of maps that belong together: older and newer versions of one map
// (equal identity keys of their file names), two entries of the same file
// (equal hashes), and the fixes and variants the library already suspects.
// Maps are grouped through hash maps and a base found through an index by
// id, so nothing walks the library once per map; only a version group's
// members are read again, each its current version.
#include <string_view>
#include <unordered_map>

#include "cleanup/analysis_steps.hpp"
#include "cleanup/distinct_pairs.hpp"
#include "cleanup/map_label.hpp"
#include "cleanup/version_order.hpp"
#include "db/id_index.hpp"
#include "db/variant_suggestions.hpp"
#include "inbox/name_key.hpp"

namespace vantrel::cleanup::analysis {

namespace {

using Members = std::vector<const db::MapRecord*>;

// Members by key, the groups in the order of their first members.
class Grouping {
 public:
  void add(std::string key, const db::MapRecord& m) {
    auto [it, added] = at_.try_emplace(std::move(key), groups_.size());
    if (added) groups_.emplace_back();
    groups_[it->second].push_back(&m);
  }
  const std::vector<Members>& groups() const { return groups_; }

 private:
  std::unordered_map<std::string, std::size_t> at_;
  std::vector<Members> groups_;
};

GroupRow pair_row(GroupKind kind, const db::MapRecord& keep, const db::MapRecord& other) {
  GroupRow r;
  r.kind = kind;
  r.keep_id = keep.id;
  r.keep_name = map_label(keep);
  r.keep_filename = std::string(keep.filename_without_prefix());
  r.other_id = other.id;
  r.other_name = map_label(other);
  r.other_filename = std::string(other.filename_without_prefix());
  return r;
}

Status version_rows(db::Db& db, const std::vector<db::MapRecord>& maps, const DistinctPairs& distinct,
                    std::vector<GroupRow>& out) {
  Grouping by_key;
  for (const db::MapRecord& m : maps) {
    if (m.status != db::MapStatus::Installed || m.variant_label || m.variant_of || m.variant_suggestion) continue;
    std::string key = inbox::identity_key(m.filename_without_prefix());
    if (!key.empty()) by_key.add(std::move(key), m);
  }
  for (const Members& group : by_key.groups()) {
    if (group.size() < 2) continue;
    VT_TRY_ASSIGN(const std::vector<VersionEntry> entries, order_versions(db, group));
    const VersionEntry& keep = entries.front();
    for (std::size_t i = 1; i < entries.size(); ++i) {
      const VersionEntry& other = entries[i];
      const db::MapRecord &k = *keep.map, &o = *other.map;
      if (k.file_hash && o.file_hash && *k.file_hash == *o.file_hash) continue;  // a duplicate
      if (is_distinct(distinct, k.id, o.id)) continue;
      GroupRow r = pair_row(GroupKind::Version, k, o);
      r.keep_label = keep.label;
      r.other_label = other.label;
      out.push_back(std::move(r));
    }
  }
  return {};
}

void duplicate_rows(const std::vector<db::MapRecord>& maps, const DistinctPairs& distinct,
                    std::vector<GroupRow>& out) {
  Grouping by_hash;
  for (const db::MapRecord& m : maps) {
    const bool kept = m.status == db::MapStatus::Installed || m.status == db::MapStatus::Archived;
    if (kept && m.file_hash) by_hash.add(*m.file_hash, m);
  }
  for (const Members& group : by_hash.groups()) {
    if (group.size() < 2) continue;
    const db::MapRecord* keep = group.front();
    naming::Completeness best = db::info_richness(*keep);
    for (const db::MapRecord* m : group) {
      const naming::Completeness c = db::info_richness(*m);
      if (naming::richer(c, best)) {
        keep = m;
        best = c;
      }
    }
    for (const db::MapRecord* m : group) {
      if (m == keep || m->variant_of == keep->id || keep->variant_of == m->id) continue;
      if (is_distinct(distinct, keep->id, m->id)) continue;
      out.push_back(pair_row(GroupKind::Duplicate, *keep, *m));
    }
  }
}

// Distinct pairs do not hold these back: rejecting one dismisses the map's
// variant hint instead.
void suggestion_rows(const std::vector<db::MapRecord>& maps, std::vector<GroupRow>& out) {
  const db::IdIndex by_id(maps);
  for (const db::MapRecord& m : maps) {
    if (m.status != db::MapStatus::Installed || !m.variant_suggestion || !m.variant_suggestion->of) continue;
    const auto base = by_id.find(*m.variant_suggestion->of);
    if (!base) continue;
    const db::MapRecord& b = maps[*base];
    const bool fix = m.variant_suggestion->fix;
    GroupRow r = pair_row(fix ? GroupKind::Fix : GroupKind::Variant, b, m);
    r.variant_label = m.variant_suggestion->label;
    r.archive_original = fix && b.status == db::MapStatus::Installed;
    out.push_back(std::move(r));
  }
}

}  // namespace

Result<std::vector<GroupRow>> group_rows(db::Db& db, const std::vector<db::MapRecord>& maps) {
  VT_TRY_ASSIGN(const DistinctPairs distinct, load_distinct_pairs(db));
  std::vector<GroupRow> rows;
  VT_TRY(version_rows(db, maps, distinct, rows));
  duplicate_rows(maps, distinct, rows);
  suggestion_rows(maps, rows);
  return rows;
}

}  // namespace vantrel::cleanup::analysis
