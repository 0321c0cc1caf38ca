#pragma once
// Steps the tidy-up's apply commands share between their own work and the
// pass around it: hashing a map's file where its status puts it, and
// settling a batch after the rename step, so that a map whose file kept its
// name leaves the command exactly as it came, with no entry of this command
// in the journal. The caller holds the library lock.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cleanup/rename_by_scheme.hpp"
#include "core/result.hpp"
#include "db/db.hpp"
#include "db/map_record.hpp"
#include "db/variants.hpp"

namespace vantrel::cleanup {

// The SHA-256 of the map's file in the folder its status and standby flag
// give (`_Archive`, `_Trash`, `_Standby`, else the UGC folder, also for a
// wish-list map); a stored name that is no plain file name is refused, and a
// link or a FIFO under the name is not followed.
Result<std::string> map_file_hash(const std::filesystem::path& ugc, const db::MapRecord& map);

// The first member of each pair, in order: (id, position) or (id, flag)
// pairs as the id lists the journal keeps.
template <class Id, class Other>
std::vector<Id> first_members(const std::vector<std::pair<Id, Other>>& pairs) {
  std::vector<Id> out;
  out.reserve(pairs.size());
  for (const auto& p : pairs) out.push_back(p.first);
  return out;
}

// Puts every map whose result is not ok back as its snapshot (the entries
// `record_entries` made for this command) recorded it: name fields,
// category, variant fields and category hint; then drops those maps'
// entries among the last `snapshots.size()` of the journal. One transaction.
Status settle_failed(db::Conn& c, const std::vector<db::Entry>& snapshots, const std::vector<ItemResult>& results);
// Records the after-state of every map whose result is ok; with none, the
// journal is stored again as it is.
Status settle_succeeded(db::Conn& c, const std::vector<ItemResult>& results);

}  // namespace vantrel::cleanup
