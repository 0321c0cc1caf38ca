/*
 * Gives maps their proposed file names in passes: a pass queues renames, commits them in groups
 * and collects the failures for the next pass. Each id has a result slot at its own position, so
 * the output keeps the order of the ids whichever pass settles them.
 */
#include "cleanup/rename_by_scheme.hpp"

#include <unordered_map>

#include "db/db.hpp"
#include "db/map_record.hpp"
#include "maps/rename.hpp"

namespace vantrel::cleanup {
namespace fs = std::filesystem;

Result<std::vector<ItemResult>> rename_maps_by_scheme(db::Db& db, const fs::path& ugc, const std::vector<int64_t>& ids,
                                                      std::size_t per_commit) {
  // One snapshot of the library for the batch: a rename changes only file
  // names, which no other map's proposal depends on.
  VT_TRY_ASSIGN(auto maps, db::get_maps(db, ids));
  VT_TRY_ASSIGN(rename::BatchNames batch, rename::BatchNames::read(db));
  // Points into `maps`, which must stay unchanged while the passes run.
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

  // If A wants the name B holds and B moves elsewhere, A can fail in the first pass and succeed in
  // the second. Two maps wanting each other's names both fail; a pass without progress ends the
  // loop.
  while (!pending.empty()) {
    std::vector<std::size_t> failed;
    bool progress = false;
    auto fail = [&](std::size_t i, const Error& why) -> Status {
      // Reads the present name from the catalog because `maps` is a snapshot from before the
      // renames.
      VT_TRY_ASSIGN(auto now, db.with([&](db::Conn& c) {
                      return c.query_opt_text("SELECT filename FROM maps WHERE id = ?1", ids[i]);
                    }));
      slots[i] = ItemResult{ids[i], false, now.value_or(""), error::user_message(why)};
      failed.push_back(i);
      return {};
    };
    rename::RenameBatch renames(db, ugc, &batch);
    std::vector<std::pair<std::size_t, std::string>> added;  // slot, new name
    auto commit = [&]() -> Status {
      std::vector<Status> rows = renames.commit();
      for (std::size_t k = 0; k < rows.size(); ++k) {
        // Row k belongs to added[k], so `added` must grow exactly when the batch does.
        auto& [i, name] = added[k];
        if (!rows[k]) {
          VT_TRY(fail(i, rows[k].error()));
          continue;
        }
        slots[i] = ItemResult{ids[i], true, std::move(name), std::nullopt};
        progress = true;
      }
      added.clear();
      return {};
    };
    for (std::size_t i : pending) {
      const db::MapRecord& m = *by_id.at(ids[i]);
      const std::size_t before = renames.size();
      auto renamed = renames.add_after_edit(m);
      if (!renamed) {
        VT_TRY(fail(i, renamed.error()));
        continue;
      }
      if (renames.size() == before) {  // the name it has already
        slots[i] = ItemResult{ids[i], true, std::move(renamed).value(), std::nullopt};
        progress = true;
        continue;
      }
      added.emplace_back(i, std::move(renamed).value());
      if (renames.size() >= per_commit) VT_TRY(commit());
    }
    // Commits the last, partly filled group; its outcomes must be in before `progress` and
    // `failed` are used.
    VT_TRY(commit());
    if (!progress) break;
    pending = std::move(failed);
  }

  std::vector<ItemResult> out;
  for (auto& s : slots)
    if (s) out.push_back(std::move(*s));
  return out;
}

}  // namespace vantrel::cleanup
