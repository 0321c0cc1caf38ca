#include "cleanup/rename_by_scheme.hpp"

#include <unordered_map>

#include "db/db.hpp"
#include "db/map_record.hpp"
#include "maps/rename.hpp"

namespace vantrel::cleanup {
namespace fs = std::filesystem;

Result<std::vector<ItemResult>> rename_maps_by_scheme(db::Db& db, const fs::path& ugc, const std::vector<int64_t>& ids) {
  // One snapshot of the library for the batch: a rename changes only file
  // names, which no other map's proposal depends on.
  VT_TRY_ASSIGN(auto maps, db::list_maps(db));
  VT_TRY_ASSIGN(rename::BatchNames batch, rename::BatchNames::read(db));
  std::unordered_map<int64_t, const db::MapRecord*> by_id;
  for (const auto& m : maps) by_id.emplace(m.id, &m);

  std::vector<std::optional<ItemResult>> slots(ids.size());
  std::vector<std::size_t> pending;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    auto it = by_id.find(ids[i]);
    if (it == by_id.end()) continue;
    if (auto problem = rename::not_installed_problem(*it->second)) {
      slots[i] = ItemResult{ids[i], false, it->second->filename, problem};
      continue;
    }
    pending.push_back(i);
  }

  while (!pending.empty()) {
    std::vector<std::size_t> failed;
    bool progress = false;
    for (std::size_t i : pending) {
      const db::MapRecord& m = *by_id.at(ids[i]);
      auto renamed = rename::rename_after_edit(db, ugc, m, &batch);
      if (renamed) {
        slots[i] = ItemResult{ids[i], true, std::move(renamed).value(), std::nullopt};
        progress = true;
        continue;
      }
      VT_TRY_ASSIGN(auto now, db.with([&](db::Conn& c) {
                      return c.query_opt_text("SELECT filename FROM maps WHERE id = ?1", ids[i]);
                    }));
      slots[i] = ItemResult{ids[i], false, now.value_or(""), error::user_message(renamed.error())};
      failed.push_back(i);
    }
    if (!progress) break;
    pending = std::move(failed);
  }

  std::vector<ItemResult> out;
  for (auto& s : slots)
    if (s) out.push_back(std::move(*s));
  return out;
}

}  // namespace vantrel::cleanup
