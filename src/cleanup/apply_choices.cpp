/*
 * Previews and applies the name fields or categories chosen for maps. Both apply functions hand
 * apply_in_pass the chosen map ids and a callback that writes the choices; it runs that callback
 * between recording snapshots and renaming the files. The rename results then decide, map by map,
 * whether the snapshot is put back or the new state is recorded. The preview runs the same file
 * name scheme over in-memory copies and writes nothing.
 */
#include "cleanup/apply_choices.hpp"

#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "cleanup/apply_steps.hpp"
#include "cleanup/journal.hpp"
#include "cleanup/naming_copy.hpp"
#include "cleanup/pass.hpp"
#include "db/db.hpp"
#include "db/map_record.hpp"
#include "db/map_writes.hpp"

namespace vantrel::cleanup {
namespace fs = std::filesystem;
namespace {

// Writes every item in one transaction. The first failing write ends the
// loop with its error; the items before it are kept all the same.
template <class Item, class Write>
Status write_each(db::Conn& c, const std::vector<Item>& items, Write&& write) {
  VT_TRY_ASSIGN(db::Tx tx, c.begin());
  for (const Item& item : items) {
    Status written = write(c, item);
    // If the third of five items fails, the first two are committed here and the last two are
    // never tried. The commit's own status is dropped so that the caller sees the write's error.
    if (!written) {
      (void)tx.commit();
      return written;
    }
  }
  return tx.commit();
}

// The frame both steps share: the pass around the work; within it the
// snapshots, the writes, the renames and the settling of the batch.
Result<std::vector<ItemResult>> apply_in_pass(db::Db& db, const fs::path& ugc, bool new_pass,
                                              const std::vector<int64_t>& ids,
                                              const std::function<Status(db::Conn&)>& write) {
  VT_TRY_ASSIGN(PassStart start, db.with([&](db::Conn& c) { return begin_pass(c, new_pass); }));
  // A lambda, so that a failing VT_TRY inside leaves only the work and end_pass below still runs.
  auto work = [&]() -> Result<std::vector<ItemResult>> {
    if (ids.empty()) return std::vector<ItemResult>{};
    // Must come before the writes: settle_failed restores from these snapshots, and afterwards the
    // old values are gone from the catalog.
    VT_TRY_ASSIGN(auto snapshots, db.with([&](db::Conn& c) { return record_entries(c, ids); }));
    // An error here skips both the renames and the settling, so the entries just recorded stay in
    // the journal.
    VT_TRY(db.with(write));
    VT_TRY_ASSIGN(auto results, rename_maps_by_scheme(db, ugc, ids));
    VT_TRY(db.with([&](db::Conn& c) { return settle_failed(c, snapshots, results); }));
    VT_TRY(db.with([&](db::Conn& c) { return settle_succeeded(c, results); }));
    return results;
  };
  auto result = work();
  VT_TRY(db.with([&](db::Conn& c) { return end_pass(c, start); }));
  return result;
}

template <class Item>
std::vector<int64_t> map_ids(const std::vector<Item>& items) {
  std::vector<int64_t> out;
  out.reserve(items.size());
  for (const Item& item : items) out.push_back(item.map_id);
  return out;
}

}  // namespace

Result<std::vector<std::pair<int64_t, std::string>>> preview_name_choices(db::Db& db,
                                                                          const std::vector<NameChoice>& choices) {
  VT_TRY_ASSIGN(auto maps, db::list_maps(db));
  std::vector<db::MapRecord> copies;
  copies.reserve(maps.size());
  std::unordered_map<int64_t, std::size_t> at;
  for (const auto& m : maps) {
    at.emplace(m.id, copies.size());
    copies.push_back(naming_copy(m));
  }
  for (const NameChoice& ch : choices) {
    auto it = at.find(ch.map_id);
    if (it == at.end()) continue;
    db::MapRecord& copy = copies[it->second];
    // A later choice for the same map overwrites all three fields of an earlier one.
    copy.display_name = db::blank_as_null(ch.display_name);
    copy.version = db::blank_as_null(ch.version);
    copy.creator = db::blank_as_null(ch.creator);
  }
  VT_TRY_ASSIGN(auto proposed, db.with([&](db::Conn& c) { return db::pubg_file_names(c, copies); }));

  std::vector<std::pair<int64_t, std::string>> out;
  std::unordered_set<int64_t> listed;
  for (const NameChoice& ch : choices) {
    auto it = proposed.find(ch.map_id);
    // With choices for maps 7, 9, 7 the result lists 7, then 9, and 7 carries the name from its
    // second choice, since the copies were already final.
    if (it == proposed.end() || !listed.insert(ch.map_id).second) continue;
    out.emplace_back(ch.map_id, it->second);
  }
  return out;
}

Result<std::vector<ItemResult>> apply_name_choices(db::Db& db, const fs::path& ugc,
                                                   const std::vector<NameChoice>& choices, bool new_pass) {
  return apply_in_pass(db, ugc, new_pass, map_ids(choices), [&](db::Conn& c) {
    return write_each(c, choices, [](db::Conn& c, const NameChoice& ch) {
      return db::set_name_fields(c, ch.map_id, ch.display_name, ch.version, ch.creator);
    });
  });
}

Result<std::vector<ItemResult>> apply_category_picks(db::Db& db, const fs::path& ugc,
                                                     const std::vector<CategoryPick>& picks, bool new_pass) {
  return apply_in_pass(db, ugc, new_pass, map_ids(picks), [&](db::Conn& c) {
    // One call per pick, each with a single id, because every pick may name a different category.
    return write_each(c, picks, [](db::Conn& c, const CategoryPick& p) {
      return db::set_category(c, {p.map_id}, db::CategoryChoice::set(p.category));
    });
  });
}

}  // namespace vantrel::cleanup
