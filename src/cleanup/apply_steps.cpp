#include "cleanup/apply_steps.hpp"

#include <algorithm>
#include <unordered_set>

#include "cleanup/journal.hpp"
#include "core/io.hpp"
#include "db/map_writes.hpp"
#include "library/hash.hpp"
#include "maps/rename.hpp"

namespace vantrel::cleanup {

Result<std::string> map_file_hash(const std::filesystem::path& ugc, const db::MapRecord& map) {
  VT_TRY_ASSIGN(auto path, io::child_path(rename::map_folder(ugc, map), map.filename));
  return hash::hash_regular_file(path);
}

Status settle_failed(db::Conn& c, const std::vector<db::Entry>& snapshots, const std::vector<ItemResult>& results) {
  std::unordered_set<int64_t> failed;
  for (const auto& r : results)
    if (!r.ok) failed.insert(r.id);
  if (failed.empty()) return {};
  VT_TRY_ASSIGN(db::Tx tx, c.begin());
  for (const auto& s : snapshots) {
    if (!failed.count(s.map_id)) continue;
    VT_TRY(db::set_variant(c, s));
    VT_TRY(db::set_category_hint_value(c, s.map_id, s.category_hint));
  }
  VT_TRY_ASSIGN(Journal j, load_journal(c));
  // This command's entries are the last ones: earlier entries of a failed
  // map belong to earlier steps of the pass and stay.
  const std::size_t ours = std::min(snapshots.size(), j.entries.size());
  const auto first = j.entries.end() - static_cast<std::ptrdiff_t>(ours);
  j.entries.erase(std::remove_if(first, j.entries.end(), [&](const db::Entry& e) { return failed.count(e.map_id) > 0; }),
                  j.entries.end());
  VT_TRY(save_journal(c, j));
  return tx.commit();
}

Status settle_succeeded(db::Conn& c, const std::vector<ItemResult>& results) {
  std::vector<int64_t> done;
  for (const auto& r : results)
    if (r.ok) done.push_back(r.id);
  // With none, record_after_states stores the journal again as it is.
  return record_after_states(c, done);
}

}  // namespace vantrel::cleanup
