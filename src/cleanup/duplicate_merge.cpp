/*
 * Folds one of two entries of the same file into the other and sends the spare one to the trash.
 * The work goes from checks that change nothing, through a plan read completely beforehand, to one
 * write of rows and journal, and last to the file move. The plan and the journal's record are
 * built side by side from the same id lists, so what the merge changes is also what a revert can
 * find again. That record is what undoes the merge when the trash move fails.
 */
#include "cleanup/duplicate_merge.hpp"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "cleanup/apply_steps.hpp"
#include "cleanup/group_picks.hpp"
#include "cleanup/journal.hpp"
#include "cleanup/map_label.hpp"
#include "db/collection_links.hpp"
#include "db/db.hpp"
#include "db/map_rows.hpp"
#include "db/map_writes.hpp"
#include "db/merge.hpp"
#include "db/screenshots.hpp"
#include "db/snapshots.hpp"
#include "db/variants.hpp"
#include "maps/trash.hpp"

namespace vantrel::cleanup {
namespace {

Error map_gone() { return Error::user("Die Map gibt es nicht mehr.", "The map no longer exists."); }

bool still_in_library(const db::MapRecord& m) {
  return m.status != db::MapStatus::Wishlist && m.status != db::MapStatus::Trashed;
}

// A table the snapshot lacks gives a shared empty list, so callers need no special case. Otherwise
// the reference points into `s` and lives no longer than the snapshot.
const std::vector<nlohmann::json>& table_rows(const db::MapSnapshot& s, std::string_view table) {
  static const std::vector<nlohmann::json> none;
  for (const auto& [name, rows] : s.tables)
    if (name == table) return rows;
  return none;
}

// Everything of the merge read beforehand: the plan of its transaction and
// the journal's record of it.
struct Fold {
  db::MergePlan plan;
  db::Duplicate record;
};

// Only reads and collects; nothing is written until `merge_map_rows` gets the plan.
Result<Fold> plan_fold(db::Conn& c, const db::MapRecord& keep, const db::MapRecord& other) {
  Fold f;
  db::Duplicate& d = f.record;
  d.keep_id = keep.id;
  d.gone_id = other.id;
  d.label = map_label(other);
  // The tags as they are before the merge, for the way back; the plan below gets the merged ones
  // instead.
  d.keep_tags = keep.tags;
  VT_TRY_ASSIGN(const db::MapSnapshot keep_snapshot, db::map_snapshot(c, keep.id));
  VT_TRY_ASSIGN(const db::MapSnapshot other_snapshot, db::map_snapshot(c, other.id));
  d.filled = db::fill_candidates(keep_snapshot.map, other_snapshot.map);
  // The plan keeps the pairs with their positions, while the journal's record needs the playlist
  // ids alone.
  f.plan.added_playlists = db::memberships_to_add(table_rows(other_snapshot, "playlist_maps"), keep.playlist_ids);
  d.added_playlists = first_members(f.plan.added_playlists);

  // A picture whose file the kept map shows already stays with the other map.
  VT_TRY_ASSIGN(const auto keep_shots, db::list_screenshots_of_map(c, keep.id));
  VT_TRY_ASSIGN(const auto other_shots, db::list_screenshots_of_map(c, other.id));
  // Pictures are matched by exact path. If the kept map has `a.png` and the other `a.png` and
  // `b.png`, only the id of `b.png` is listed, together with its primary flag.
  std::unordered_set<std::string> kept_paths;
  for (const auto& s : keep_shots) kept_paths.insert(s.path);
  for (const auto& s : other_shots)
    if (!kept_paths.contains(s.path)) d.screenshots.emplace_back(s.id, s.is_primary);

  // Listed by id before the merge, since rows that point at the kept map afterwards could no
  // longer be told from its own.
  VT_TRY_ASSIGN(d.repointed_variants, db::variant_ids_of(c, other.id));
  VT_TRY_ASSIGN(d.linked_items, db::collection_item_ids_where(c, other.id, db::ItemLink::Map));
  VT_TRY_ASSIGN(d.suggested_items, db::collection_item_ids_where(c, other.id, db::ItemLink::Suggested));
  VT_TRY_ASSIGN(d.declined_items, db::collection_item_ids_where(c, other.id, db::ItemLink::Declined));

  db::MergePlan& p = f.plan;
  p.keep_id = keep.id;
  p.gone_id = other.id;
  p.filled = d.filled;
  p.tags = db::tags_json(db::merged_tags(keep.tags, other.tags));
  p.picture_ids = first_members(d.screenshots);
  p.variant_ids = d.repointed_variants;
  p.linked_items = d.linked_items;
  p.suggested_items = d.suggested_items;
  p.declined_items = d.declined_items;
  return f;
}

// The journal as it was before the merge added its record: an empty one is
// no setting at all.
Result<db::SettingWrite> journal_without_record(const Journal& before) {
  db::SettingWrite w{kJournalKey, std::nullopt};
  if (!before.empty()) {
    VT_TRY_ASSIGN(w.value, journal_to_json(before));
  }
  return w;
}

}  // namespace

Status merge_duplicates(db::Db& db, const std::filesystem::path& ugc, int64_t keep_id, int64_t other_id) {
  VT_TRY_ASSIGN(auto keep, db.with([&](db::Conn& c) { return db::read_map_record(c, keep_id); }));
  if (!keep) return map_gone();
  VT_TRY_ASSIGN(auto other, db.with([&](db::Conn& c) { return db::read_map_record(c, other_id); }));
  if (!other) return map_gone();
  // Equal ids must be refused here: both hashes would match, and the map would be merged into
  // itself and then trashed.
  if (keep_id == other_id || !still_in_library(*keep) || !still_in_library(*other)) return suggestion_gone();

  // Hashes are taken from the files as they are now, because a suggestion may be older than a
  // change on disk. A file that cannot be hashed ends the merge before any row changes.
  VT_TRY_ASSIGN(const std::string keep_hash, map_file_hash(ugc, *keep));
  VT_TRY_ASSIGN(const std::string other_hash, map_file_hash(ugc, *other));
  if (keep_hash != other_hash) {
    const std::string a = map_label(*other), b = map_label(*keep);
    return Error::user(fmt::format("„{}“ und „{}“ sind nicht mehr dieselbe Datei.", a, b),
                       fmt::format("“{}” and “{}” are no longer the same file.", a, b));
  }

  VT_TRY_ASSIGN(Fold fold, db.with([&](db::Conn& c) { return plan_fold(c, *keep, *other); }));
  VT_TRY_ASSIGN(const Journal before, db.with([](db::Conn& c) { return load_journal(c); }));
  // The record goes into a copy; `before` stays untouched because the revert below writes the
  // journal from it.
  Journal with_record = before;
  with_record.duplicates.push_back(fold.record);
  fold.plan.journal_key = kJournalKey;
  VT_TRY_ASSIGN(fold.plan.journal_text, journal_to_json(with_record));
  // Rows and journal are written before the file moves, so a failure here leaves the other map's
  // file where it is.
  VT_TRY(db.with([&](db::Conn& c) { return db::merge_map_rows(c, fold.plan); }));

  Status trashed = trash::move_to_trash(db, ugc, other_id, trash::Clock::now());
  if (trashed) return {};
  VT_TRY_ASSIGN(const db::SettingWrite journal, journal_without_record(before));
  // Reached only when the trash move failed. After a successful revert the caller gets the move's
  // error; if the revert fails too, its error is returned instead.
  VT_TRY(db.with([&](db::Conn& c) { return db::revert_map_merge(c, fold.record, journal); }));
  return trashed;
}

}  // namespace vantrel::cleanup
