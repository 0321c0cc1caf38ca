/*
 * Folds one installed map into another as an archived older version, and reverses that from a
 * MergeRecord. A merge first runs its checks, then builds the record and a plan from the same
 * values, moves the file and finally merges the rows. File system and database share no
 * transaction, so a stored note brackets the move and the row change, and a failed row change
 * moves the file back. The undo first proves that versions and file still match the record, then
 * runs the same sequence in the other direction.
 */
#include "cleanup/merge.hpp"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "cleanup/apply_steps.hpp"
#include "cleanup/journal.hpp"
#include "core/io.hpp"
#include "core/logging.hpp"
#include "db/collection_links.hpp"
#include "db/db.hpp"
#include "db/map_rows.hpp"
#include "db/map_writes.hpp"
#include "db/settings.hpp"
#include "db/variants.hpp"
#include "db/versions.hpp"
#include "library/hash.hpp"
#include "library/placement.hpp"
#include "maps/rename.hpp"
#include "maps/status_moves.hpp"
#include "maps/version_files.hpp"
#include "naming/categories.hpp"
#include "naming/file_name_check.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace vantrel::cleanup {
namespace fs = std::filesystem;
using nlohmann::json;
namespace {

constexpr const char* kTarget = "quorvik_lib::cleanup";

Error map_gone() { return Error::user("Die Map gibt es nicht mehr.", "The map no longer exists."); }

bool ascii_iequal(std::string_view a, std::string_view b) { return naming::eq_ignore_ascii_case(a, b); }

bool has_tag_ascii(const std::vector<std::string>& tags, std::string_view t) {
  return std::any_of(tags.begin(), tags.end(), [&](const std::string& x) { return ascii_iequal(x, t); });
}

// A missing column, null and text of nothing but whitespace count as empty; a number, 0 included,
// counts as a value.
bool empty_value(const json& row, const char* column) {
  auto it = row.find(column);
  if (it == row.end() || it->is_null()) return true;
  return it->is_string() && text::trim(it->get_ref<const std::string&>()).empty();
}

// Where the gone map's file lies: `_Standby` when parked, else the UGC folder.
fs::path folder_of(const fs::path& ugc, bool standby) { return standby ? ugc / placement::kStandby : ugc; }

}  // namespace

Result<std::vector<MergeRecord>> load_hand_merges(db::Db& db) {
  VT_TRY_ASSIGN(auto text, db.get_setting(kHandMergesKey));
  if (!text) return std::vector<MergeRecord>{};
  auto list = merges_from_text(*text);
  if (list) return list;
  // A restored backup controls this text. One that does not read would lock
  // every merge and undo out for good, so it reads as no merges; the next
  // merge writes a fresh list over it, so the text is first kept under a key
  // of its own.
  VT_TRY_ASSIGN(auto kept, db.get_setting(kHandMergesUnreadableKey));
  // The copy is written only when it differs from the one already kept, so loading the same
  // unreadable text again writes nothing. If the copy can't be stored the load fails, and with it
  // a hand merge that would write over the text.
  if (kept != text) VT_TRY(db.set_setting(kHandMergesUnreadableKey, std::string_view(*text)));
  log::warn("quorvik_lib::versions", "{} unlesbar ({}) — leere Liste angenommen, der Text bleibt unter {}",
            kHandMergesKey, list.error().display(), kHandMergesUnreadableKey);
  return std::vector<MergeRecord>{};
}

Status save_hand_merges(db::Db& db, const std::vector<MergeRecord>& list) {
  if (list.empty()) return db.set_setting(kHandMergesKey, std::nullopt);
  VT_TRY_ASSIGN(std::string text, compact_text(merges_to_json(list)));
  return db.set_setting(kHandMergesKey, std::string_view(text));
}

Status check_same_variant(const db::MapRecord& a, const db::MapRecord& b) {
  // A missing label stays distinct from an empty one: "Fix" and "fix" match, but no label and ""
  // do not.
  auto lower = [](const std::optional<std::string>& l) {
    return l ? std::optional<std::string>(text::to_lower(*l)) : std::nullopt;
  };
  if (a.variant_of == b.variant_of && lower(a.variant_label) == lower(b.variant_label)) return {};
  return Error::user(
      "Eine Variante oder ein Fix lässt sich nicht als Version zusammenführen – nur Versionen derselben Map.",
      "A variant or fix can't be merged as a version — only versions of the same map.");
}

Result<std::pair<VersionEntry, VersionEntry>> order_as_versions(db::Conn& c, const db::MapRecord& a,
                                                                const db::MapRecord& b) {
  std::vector<VersionEntry> two;
  VT_TRY_ASSIGN(VersionEntry ea, version_entry(c, a));
  VT_TRY_ASSIGN(VersionEntry eb, version_entry(c, b));
  two.push_back(std::move(ea));
  two.push_back(std::move(eb));
  // The preview reads a part written "+2" as no number.
  sort_versions(two, ordering::PlusSign::NotRead);
  return std::make_pair(std::move(two[0]), std::move(two[1]));
}

Result<std::vector<std::string>> lost_fields(db::Conn& c, int64_t keep_id, int64_t gone_id) {
  VT_TRY_ASSIGN(auto keep, db::map_snapshot(c, keep_id));
  VT_TRY_ASSIGN(auto gone, db::map_snapshot(c, gone_id));
  // The first name is the key reported to the caller, the second the column read from the
  // snapshot; they differ only for the source URL.
  const std::pair<const char*, const char*> fields[] = {
      {"notes", "notes"}, {"summary", "summary"}, {"description", "description"}, {"sourceUrl", "source_url"},
      {"rating", "rating"}};
  std::vector<std::string> out;
  for (const auto& [key, column] : fields) {
    // A key is reported only when both maps hold a value and the values differ. Kept notes "a"
    // against gone notes "b" give "notes"; blank kept notes give nothing, as they hide nothing.
    // Skipping empty values also ensures that both columns exist for the at() calls below.
    if (empty_value(keep.map, column) || empty_value(gone.map, column)) continue;
    if (keep.map.at(column) != gone.map.at(column)) out.push_back(key);
  }
  return out;
}

Status merge_as_versions(db::Db& db, const fs::path& ugc, int64_t keep_id, int64_t gone_id, bool hand) {
  // The two records from their own rows: a merge must not cost more in a
  // larger library.
  VT_TRY_ASSIGN(auto keep_record, db.with([&](db::Conn& c) { return db::read_map_record(c, keep_id); }));
  if (!keep_record) return map_gone();
  VT_TRY_ASSIGN(auto gone_record, db.with([&](db::Conn& c) { return db::read_map_record(c, gone_id); }));
  if (!gone_record) return map_gone();
  // These point into the two optionals above, which must not be reassigned before the function
  // ends.
  const db::MapRecord *keep = &*keep_record, *gone = &*gone_record;
  if (keep->status != db::MapStatus::Installed || gone->status != db::MapStatus::Installed)
    return Error::user("Eine der beiden Maps liegt im Archiv – bitte erst reaktivieren.",
                       "One of the two maps is in the archive — please reactivate it first.");
  VT_TRY(check_same_variant(*keep, *gone));
  auto from = platform::join_child(folder_of(ugc, gone->standby), gone->filename);
  if (!archive::regular_file_at(from))
    return Error::user(fmt::format("Die Datei „{}“ gibt es nicht mehr.", gone->filename),
                       fmt::format("The file “{}” no longer exists.", gone->filename));
  // This has to come before the lookup of the current version, whose id goes into the record and
  // whose label goes into the archive name.
  VT_TRY(versions::record_present_file(db, gone_id, gone->filename, *from));

  VT_TRY_ASSIGN(auto current, db.with([&](db::Conn& c) { return db::current_map_version(c, gone_id); }));
  if (!current) return Error::user("Die Datei ließ sich nicht erfassen.", "The file could not be recorded.");
  VT_TRY_ASSIGN(auto keep_versions, db.with([&](db::Conn& c) { return db::versions_of_map(c, keep_id); }));
  VT_TRY_ASSIGN(auto gone_versions, db.with([&](db::Conn& c) { return db::versions_of_map(c, gone_id); }));
  // The gone map's older versions are compared too, not just its current one. With hashes A, B on
  // the kept map and B, C on the gone one, B refuses the merge, since the kept map would otherwise
  // end up with the same file under two versions.
  for (const auto& g : gone_versions)
    if (db::find_version_by_hash(keep_versions, g.file_hash))
      return Error::user(
          fmt::format("„{}“ enthält dieselbe Datei wie „{}“ – bitte von Hand prüfen.", map_label(*gone),
                      map_label(*keep)),
          fmt::format("“{}” contains the same file as “{}” — please check by hand.", map_label(*gone), map_label(*keep)));

  MergeRecord r;
  r.keep_id = keep_id;
  r.gone_id = gone_id;
  r.label = map_label(*gone);
  r.current_version_id = current->id;
  // Folder flag and file name are recorded because the archived file carries neither: the undo
  // needs both to find the place the file came from.
  r.standby = gone->standby;
  r.filename = gone->filename;
  // The kept map's tags from before the merge; the undo compares them with its tags then to see
  // which ones were gained.
  r.keep_tags = keep->tags;
  db::VersionMergePlan plan;
  // Read before any row moves, as the row merge passes the gone map's rows on and removes its own.
  // The gone map's snapshot must be taken first, because fill_candidates compares the kept map
  // with it.
  VT_TRY(db.with([&](db::Conn& c) -> Status {
    VT_TRY_ASSIGN(r.snapshot, db::map_snapshot(c, gone_id));
    VT_TRY_ASSIGN(auto keep_snapshot, db::map_snapshot(c, keep_id));
    r.filled = db::fill_candidates(keep_snapshot.map, r.snapshot.map);
    VT_TRY_ASSIGN(r.linked_items, db::collection_item_ids_where(c, gone_id, db::ItemLink::Map));
    VT_TRY_ASSIGN(r.suggested_items, db::collection_item_ids_where(c, gone_id, db::ItemLink::Suggested));
    VT_TRY_ASSIGN(r.declined_items, db::collection_item_ids_where(c, gone_id, db::ItemLink::Declined));
    return {};
  }));
  const std::vector<std::string> tags = db::merged_tags(keep->tags, gone->tags);
  for (const auto& [table, rows] : r.snapshot.tables) {
    if (table != "playlist_maps") continue;
    // Worked out against the playlists the kept map is already in. Only these additions go into
    // the record, so the undo does not touch memberships the kept map had before.
    plan.added_playlists = db::memberships_to_add(rows, keep->playlist_ids);
    r.added_playlists = first_members(plan.added_playlists);
  }
  VT_TRY_ASSIGN(r.repointed_variants, db.with([&](db::Conn& c) { return db::variant_ids_of(c, gone_id); }));

  VT_TRY_ASSIGN(fs::path archive_folder, archive::status_folder_ready(ugc, placement::kArchive));
  // The name is built from the kept map's stem and the gone map's version label, so the original
  // file name can't be derived from it later.
  VT_TRY_ASSIGN(r.archive_name, db.with([&](db::Conn& c) {
                  return versions::stored_file_name(c, ugc, keep->stem_filename, current->version_label);
                }));
  VT_TRY_ASSIGN(fs::path archived, io::child_path(archive_folder, r.archive_name));

  // The record's text goes into the merge's own transaction, so that the
  // list (or the journal) and the catalog never disagree about the merge.
  std::string journal_key, journal_text;
  if (hand) {
    VT_TRY_ASSIGN(auto list, load_hand_merges(db));
    // A map that came back through an undo can be merged again under the same id; its older record
    // is dropped so that the list holds one record per gone map.
    std::erase_if(list, [&](const MergeRecord& x) { return x.gone_id == gone_id; });
    list.push_back(r);
    // Drops the oldest records from the front: with 21 in the list, end() - 20 is the second one,
    // so just the first is erased.
    if (list.size() > kMaxHandMerges) list.erase(list.begin(), list.end() - kMaxHandMerges);
    journal_key = kHandMergesKey;
    VT_TRY_ASSIGN(journal_text, compact_text(merges_to_json(list)));
  } else {
    // The text made from this journal replaces the stored one as a whole, so a journal change
    // saved between this load and the row merge would be lost.
    VT_TRY_ASSIGN(Journal journal, db.with([](db::Conn& c) { return load_journal(c); }));
    journal.merges.push_back(r);
    journal_key = kJournalKey;
    VT_TRY_ASSIGN(journal_text, journal_to_json(journal));
  }
  // The plan takes its values from the record, so that what the row merge does and what the undo
  // later reads agree.
  plan.archive_name = r.archive_name;
  plan.version_id = r.current_version_id;
  plan.filled = r.filled;
  plan.tags = db::tags_json(tags);
  plan.linked_items = r.linked_items;
  plan.suggested_items = r.suggested_items;
  plan.declined_items = r.declined_items;
  plan.journal_key = journal_key;
  plan.journal_text = journal_text;
  plan.keep_id = keep_id;
  plan.gone_id = gone_id;

  // The note is stored before the move and cleared once the move has failed or the row merge has
  // returned, so one still stored later points to a run that stopped in between.
  VT_TRY(archive::note_move(db, ugc, gone_id, *from, archived, archive::MoveRecord::RowGone));
  // The move refuses to replace an existing file. When it fails, the rows have not been merged yet
  // and only the note needs clearing.
  if (Status moved = io::move_noreplace(*from, archived); !moved) {
    archive::clear_move_note(db);
    return moved;
  }
  Status merged = db.with([&](db::Conn& c) { return db::merge_map_rows_as_version(c, plan); });
  archive::clear_move_note(db);
  if (merged) return {};
  // With the file back in its place the error of the row merge is returned as it is. Only when
  // this move fails as well does the message below add the path, because the file then lies in the
  // archive while its map's row still names the old place.
  if (Status back = io::move_noreplace(archived, *from); back) return merged;
  else
    log::error(kTarget, "Zurückbewegen nach {} fehlgeschlagen: {}", from->string(), back.error().display());
  std::string msg = error::user_message(merged.error());
  return Error::user(fmt::format("{} Die Datei liegt unter {}.", msg, archived.string()),
                     fmt::format("{} The file is at {}.", msg, archived.string()));
}

Result<UndoOutcome> undo_merge(db::Db& db, const fs::path& ugc, const MergeRecord& r) {
  VT_TRY_ASSIGN(auto back, db.with([&](db::Conn& c) { return c.exists("SELECT 1 FROM maps WHERE id = ?1", r.gone_id); }));
  // An existing row with this id ends the undo at once, without a look at files or names, so
  // repeating an undo that went through succeeds.
  if (back) return UndoOutcome::Done;
  // The names come from the settings, which a restored backup controls.
  VT_TRY(naming::validate_file_name(r.archive_name));
  VT_TRY(naming::validate_file_name(r.filename));
  // The kept map's tags alone: a whole record would read the name fields of
  // every map, once per merge of an undo.
  VT_TRY_ASSIGN(auto keep_tags, db.with([&](db::Conn& c) { return db::map_tags(c, r.keep_id); }));
  if (!keep_tags) return UndoOutcome::Changed;

  // The versions the gone map had must still belong to the kept map, must not be its current one
  // and must carry the expected stored name. If the user has since made one of them current, for
  // example, the answer is Changed and nothing is moved.
  for (const auto& [table, rows] : r.snapshot.tables) {
    if (table != "map_versions") continue;
    for (const auto& row : rows) {
      auto id = row.find("id");
      if (id == row.end() || !id->is_number_integer()) return UndoOutcome::Changed;
      int64_t vid = id->get<int64_t>();
      std::optional<std::string> expected;
      // The version that was current at the merge got the archive name then; the others keep the
      // name in their snapshot row. A row without a stored name expects none in the catalog too.
      if (vid == r.current_version_id) expected = r.archive_name;
      else if (auto s = row.find("stored_filename"); s != row.end() && s->is_string()) expected = s->get<std::string>();
      VT_TRY_ASSIGN(auto v, db.with([&](db::Conn& c) { return db::get_map_version(c, vid); }));
      if (!v || v->map_id != r.keep_id || v->is_current || v->stored_filename != expected) return UndoOutcome::Changed;
    }
  }
  VT_TRY_ASSIGN(fs::path archived, io::child_path(ugc / placement::kArchive, r.archive_name));
  VT_TRY_ASSIGN(auto version, db.with([&](db::Conn& c) { return db::get_map_version(c, r.current_version_id); }));
  std::string expected_hash = version ? version->file_hash : std::string();
  bool archived_there = platform::is_regular_file_nofollow(archived);
  if (archived_there) {
    // The hash catches a file whose content was replaced under the same name. A missing file is no
    // Changed case; it skips this and is refused with a message of its own below.
    VT_TRY_ASSIGN(std::string hash, hash::hash_file(archived));
    if (hash != expected_hash) return UndoOutcome::Changed;
  }
  VT_TRY_ASSIGN(fs::path target, io::child_path(folder_of(ugc, r.standby), r.filename));
  if (!archived_there)
    return Error::user(fmt::format("Die Datei „{}“ im Archiv gibt es nicht mehr.", r.archive_name),
                       fmt::format("The file “{}” in the archive no longer exists.", r.archive_name));
  // Checked ahead of the move to give a message that names the file; the move itself would not
  // overwrite it either.
  if (platform::exists_nofollow(target))
    return Error::user(fmt::format("Im UGC-Ordner gibt es schon „{}“.", r.filename),
                       fmt::format("The UGC folder already contains “{}”.", r.filename));

  std::vector<std::string> gone_tags;
  // Tags that are missing or don't parse leave gone_tags empty and do not stop the undo.
  if (auto t = r.snapshot.map.find("tags"); t != r.snapshot.map.end() && t->is_string())
    if (auto parsed = naming::parse_keywords(t->get<std::string>())) gone_tags = std::move(parsed).value();
  // Holds the tags the merge brought as well as those added since, letter case aside: Ranked
  // before and ranked, Aim now give Aim. The gone map's own tags go to the filter beside it, so
  // that the two origins can be told apart.
  std::vector<std::string> gained;
  for (const auto& t : *keep_tags)
    if (!has_tag_ascii(r.keep_tags, t)) gained.push_back(t);
  db::RestorePlan plan;
  plan.snapshot = r.snapshot;
  plan.filled = r.filled;
  plan.tags = db::tags_json(db::undo_tag_filter(*keep_tags, gained, gone_tags));
  plan.added_playlists = r.added_playlists;
  plan.variant_ids = r.repointed_variants;
  plan.linked_items = r.linked_items;
  plan.suggested_items = r.suggested_items;
  plan.declined_items = r.declined_items;
  plan.keep_id = r.keep_id;
  plan.gone_id = r.gone_id;

  std::error_code ec;
  // The target folder may have been removed since the merge, and the move needs it to exist.
  fs::create_directories(target.parent_path(), ec);
  if (ec) return Error::io(ec.value(), "create " + target.parent_path().string());
  VT_TRY(archive::note_move(db, ugc, r.gone_id, archived, target, archive::MoveRecord::RowBack));
  if (Status moved = io::move_noreplace(archived, target); !moved) {
    archive::clear_move_note(db);
    return moved.error();
  }
  // The restore runs after the move, so on failure the file goes back to the archive, where the
  // record expects it. The error returned is the restore's; a failed move back is only logged.
  Status restored = db.with([&](db::Conn& c) { return db::restore_snapshot(c, plan); });
  archive::clear_move_note(db);
  if (restored) return UndoOutcome::Done;
  if (Status moved = io::move_noreplace(target, archived); !moved)
    log::error(kTarget, "Zurückbewegen nach {} fehlgeschlagen: {}", archived.string(), moved.error().display());
  return restored.error();
}

}  // namespace vantrel::cleanup
