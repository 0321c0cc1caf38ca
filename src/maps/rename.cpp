/*
 * Renames map files on disk and keeps the catalog rows in step with them. Every rename that writes
 * a row goes through a `RenameBatch`: adding checks the name and moves the file at once, and the
 * commit syncs the folders, writes the rows and moves back the files whose rows failed. The
 * proposal and preview functions run similar checks without changing anything. `BatchNames` is an
 * optional cache of catalog names and folder entries shared by these steps, and it has to be told
 * of each move and each committed row to stay right.
 */
#include "maps/rename.hpp"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "core/io.hpp"
#include "core/language.hpp"
#include "core/logging.hpp"
#include "db/categories.hpp"
#include "db/db.hpp"
#include "db/history.hpp"
#include "db/map_writes.hpp"
#include "library/placement.hpp"
#include "maps/version_files.hpp"
#include "naming/category_hint.hpp"
#include "naming/file_name.hpp"
#include "naming/file_name_check.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace vantrel::rename {
namespace fs = std::filesystem;
namespace {

constexpr const char* kTarget = "quorvik_lib::rename";

Error file_gone(std::string_view old_name) {
  return Error::user(
      fmt::format("Die Datei „{}“ gibt es nicht mehr. Vielleicht wurde sie verschoben oder gelöscht.", old_name),
      fmt::format("The file “{}” no longer exists. It may have been moved or deleted.", old_name));
}

Error archived_error(std::string_view found) {
  return Error::user(fmt::format("„{}“ liegt im Archiv (_Archive) — Umbenennen nicht möglich", found),
                     fmt::format("“{}” is in the archive (_Archive) — cannot rename", found));
}

Error folder_taken(std::string_view new_name) {
  return Error::user(fmt::format("Im UGC-Ordner gibt es schon „{}“. Bitte einen anderen Namen wählen.", new_name),
                     fmt::format("The UGC folder already contains “{}”. Please choose a different name.", new_name));
}

// The entry of `folder` that is named like `name` after full lower-casing
// and is another file than `own` (the map's own file). A folder that cannot
// be listed is looked at by the exact name only.
std::optional<std::string> other_entry_named(const fs::path& folder, std::string_view name, const fs::path& own,
                                             BatchNames* batch) {
  std::optional<std::string> entry;
  if (batch) {
    entry = batch->entry(folder, name);
  } else if (auto found = io::find_case_insensitive(folder, name)) {
    entry = *found;
  }
  // This also catches a file that came into the folder after the batch had listed it.
  if (!entry && platform::exists_nofollow(folder / std::string(name))) entry = std::string(name);
  if (!entry) return std::nullopt;
  fs::path p = folder / *entry;
  // On a file system that ignores letter case the entry found can be the map's own file under its
  // other spelling, which is not in the way.
  if (p == own || platform::same_file(p, own)) return std::nullopt;
  return entry;
}

// Two renames through the hidden temporary name, for a file system that
// holds the old and the new spelling as one name.
Status rename_through_temp(const fs::path& folder, const fs::path& from, const fs::path& to,
                           std::string_view new_name) {
  fs::path temp = folder / naming::case_rename_temp_name(new_name);
  VT_TRY(io::move_noreplace(from, temp));
  // When the second move fails, the file is put back under its old name if possible, and the
  // caller gets the error of that second move, not of the way back.
  if (Status s = io::move_noreplace(temp, to); !s) {
    (void)io::move_noreplace(temp, from);
    return s;
  }
  return {};
}

// Why the rename would refuse the proposed name itself, whatever else is
// in its way: the same check as the rename's own.
std::optional<std::string> name_problem(const RenameProposal& p) {
  // A name that stays is not checked, so a map whose present name breaks the rules shows no
  // problem as long as nothing would change.
  if (!p.changes) return std::nullopt;
  Status s = versions::check_new_file_name(p.proposed);
  if (s) return std::nullopt;
  return s.error().text();
}

}  // namespace

fs::path map_folder(const fs::path& ugc, const db::MapRecord& map) {
  return placement::status_folder(ugc, map.status, map.standby).value_or(ugc);
}

std::optional<std::string> archived_name_taken(const fs::path& ugc, std::string_view name, BatchNames* batch) {
  if (batch) return batch->entry(ugc / placement::kArchive, name);
  auto found = io::find_case_insensitive(ugc / placement::kArchive, name);
  if (!found) return std::nullopt;
  return *found;
}

Status move_map_file(const fs::path& ugc, const fs::path& folder, std::string_view old_name,
                     std::string_view new_name, BatchNames* batch) {
  // Equal names succeed before the disk is looked at, even when the file is missing.
  if (old_name == new_name) return {};
  VT_TRY_ASSIGN(fs::path from, io::child_path(folder, old_name));
  VT_TRY_ASSIGN(fs::path to, io::child_path(folder, new_name));
  if (!platform::exists_nofollow(from)) return file_gone(old_name);
  // The archive is searched whatever `folder` is, so a name lying there is refused for a map in
  // any other folder too.
  if (auto found = archived_name_taken(ugc, new_name, batch)) return archived_error(*found);
  if (other_entry_named(folder, new_name, from, batch)) return folder_taken(new_name);

  if (platform::exists_nofollow(to)) {
    // Only the file's own name in another letter case is left here.
    VT_TRY(rename_through_temp(folder, from, to, new_name));
    log::info(kTarget, "Renamed {} → {} (Schreibweise)", old_name, new_name);
    return {};
  }
  // A file that appeared at the target since the checks makes this move fail instead of being
  // replaced.
  VT_TRY(io::move_noreplace(from, to));
  log::info(kTarget, "Renamed {} → {}", old_name, new_name);
  return {};
}

// `names` is not owned and may be null; it has to outlive the batch, because the destructor can
// still update it.
RenameBatch::RenameBatch(db::Db& db, const fs::path& ugc, BatchNames* names) : db_(db), ugc_(ugc), names_(names) {}

RenameBatch::~RenameBatch() {
  // Newest first, so that chained moves unwind: after a.pak → b.pak → c.pak, c.pak has to become
  // b.pak before b.pak can become a.pak. After a commit the list is empty and nothing happens.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) move_back(*it);
}

Status RenameBatch::add(int64_t map_id, std::string_view old_name, std::string_view new_name,
                        db::RenameSource source, std::optional<std::string> display_name) {
  std::vector<int64_t> owners;
  if (names_) {
    owners = names_->owners(new_name);
  } else {
    VT_TRY_ASSIGN(owners, db_.with([&](db::Conn& c) { return db::find_map_by_filename(c, new_name); }));
  }
  // The map's own id is let through, or a change of letter case alone would be refused as taken.
  if (std::any_of(owners.begin(), owners.end(), [&](int64_t id) { return id != map_id; }))
    return Error::user(fmt::format("Eine andere Map in der Library heißt schon „{}“.", new_name),
                       fmt::format("Another map in the library is already called “{}”.", new_name));
  VT_TRY(versions::check_new_file_name(new_name));
  // The folder needs only the status and the standby flag: no full record.
  VT_TRY_ASSIGN(fs::path folder, db_.with([&](db::Conn& c) -> Result<fs::path> {
                  VT_TRY_ASSIGN(db::Stmt st, c.prepare("SELECT status, standby FROM maps WHERE id = ?1", map_id));
                  VT_TRY_ASSIGN(bool row, st.step());
                  // An id without a row is looked for in the UGC folder itself, and a status that
                  // cannot be parsed is treated as Installed.
                  if (!row) return ugc_;
                  auto status = db::parse_status(st.col_text(0));
                  return placement::status_folder(ugc_, status ? *status : db::MapStatus::Installed,
                                                  st.col_int(1) != 0)
                      .value_or(ugc_);
                }));

  VT_TRY(move_map_file(ugc_, folder, old_name, new_name, names_));
  // Only the folder view changes now. The owners change after the commit, so the old name still
  // counts as this map's for the rest of the batch.
  if (names_) names_->moved(folder, old_name, new_name);
  // Recorded only once the move has succeeded, so a rollback never touches a file that was not
  // moved.
  items_.push_back(Item{map_id, std::move(folder), std::string(old_name), std::string(new_name), source,
                        std::move(display_name)});
  return {};
}

std::vector<Status> RenameBatch::commit() {
  // Every outcome starts as a success; `write_rows` fills in the errors of single rows.
  std::vector<Status> rows(items_.size());
  if (items_.empty()) return rows;
  // The new names reach the disk before the catalog names them.
  std::vector<fs::path> folders;
  for (const Item& item : items_)
    if (std::find(folders.begin(), folders.end(), item.folder) == folders.end()) folders.push_back(item.folder);
  Status done;
  // The first folder that fails to sync ends the syncing, and then no row is written at all.
  for (const fs::path& folder : folders)
    if (done) done = io::from_platform(platform::fsync_dir(folder));
  if (done) done = write_rows(rows);
  if (!done) {
    // A failed sync or transaction turns the rows that looked good into failures as well, while a
    // row with an error of its own keeps it. The loop below then moves every file back.
    log::error(kTarget, "{} Umbenennungen zurückgenommen: {}", items_.size(), done.error().display());
    for (Status& row : rows)
      if (row) row = done;
  }
  // Backwards for the same reason as in the destructor. The test comes before the decrement, so
  // three items give 2, 1, 0 and the unsigned index never wraps in the body.
  for (std::size_t i = items_.size(); i-- > 0;) {
    if (rows[i]) {
      if (names_) names_->renamed(items_[i].map_id, items_[i].old_name, items_[i].new_name);
    } else {
      move_back(items_[i]);
    }
  }
  // Without this the destructor would move back files whose rows are already committed.
  items_.clear();
  return rows;
}

// One transaction; a row that fails is rolled back to its savepoint, the
// others are kept.
Status RenameBatch::write_rows(std::vector<Status>& rows) {
  return db_.with([&](db::Conn& c) -> Status {
    VT_TRY_ASSIGN(db::Tx tx, c.begin());
    VT_TRY_ASSIGN(naming::KeywordTable words, db::category_keywords(c));
    // Built once for the whole batch and shared by all its rows.
    const naming::CategoryIndex categories(words);
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const Item& item = items_[i];
      // The inner function confines a failure: VT_TRY leaves only it, the row's own `Tx` is
      // dropped, and the loop goes on with the next item.
      rows[i] = [&]() -> Status {
        VT_TRY_ASSIGN(db::Tx row, c.begin());
        VT_TRY(db::set_map_filename(c, item.map_id, item.new_name, item.source, &categories));
        if (item.display_name) VT_TRY(db::set_display_name(c, item.map_id, *item.display_name));
        return row.commit();
      }();
    }
    // Until this succeeds the good entries in `rows` are provisional; its error makes `commit`
    // overrule them.
    return tx.commit();
  });
}

// A failure here is only logged, and the file then stays under its new name. In that case the
// batch's view is left as it is, since it still matches the disk.
void RenameBatch::move_back(const Item& item) {
  // The real folder is read again: the batch's view of it may be stale now.
  if (Status back = move_map_file(ugc_, item.folder, item.new_name, item.old_name); !back) {
    log::error(kTarget, "Zurückbenennen von {} fehlgeschlagen: {}", item.new_name, back.error().display());
    return;
  }
  if (names_) names_->moved(item.folder, item.new_name, item.old_name);
}

Status rename_map_file(db::Db& db, const fs::path& ugc, int64_t map_id, std::string_view old_name,
                       std::string_view new_name, db::RenameSource source, BatchNames* batch) {
  RenameBatch one(db, ugc, batch);
  VT_TRY(one.add(map_id, old_name, new_name, source));
  // `add` has put in exactly one item, so the list has a front; a failed `add` returned before
  // this.
  return one.commit().front();
}

RenameProposal rename_proposal(const fs::path& ugc, const db::MapRecord& map, BatchNames* batch) {
  RenameProposal p;
  p.current = map.filename;
  p.proposed = map.proposed_filename;
  p.changes = p.current != p.proposed;
  if (!p.changes) return p;
  // The assignment is meant: it stores the problem and returns when there is one. The first
  // obstacle found is the one reported, in the order name, archive, folder.
  if ((p.conflict = name_problem(p))) return p;
  if (auto found = archived_name_taken(ugc, p.proposed, batch)) {
    p.conflict = archived_error(*found).text();
    return p;
  }
  fs::path folder = map_folder(ugc, map);
  auto own = platform::join_child(folder, p.current);
  // Without a usable path for the map's own file the folder is not searched, because its own entry
  // could not be told from a foreign one.
  if (platform::is_plain_name(p.proposed) && own && other_entry_named(folder, p.proposed, *own, batch))
    p.conflict = current_lang() == Lang::De ? fmt::format("{} existiert bereits im UGC-Folder", p.proposed)
                                    : fmt::format("{} already exists in the UGC folder", p.proposed);
  return p;
}

Error map_gone_error() {
  return Error::user("Diese Map ist nicht mehr in der Library.", "This map is no longer in the library.");
}

Result<std::string> rename_after_edit(db::Db& db, const fs::path& ugc, int64_t map_id) {
  VT_TRY_ASSIGN(auto map, db::get_map(db, map_id));
  if (!map) return map_gone_error();
  return rename_after_edit(db, ugc, *map);
}

Result<std::string> rename_after_edit(db::Db& db, const fs::path& ugc, const db::MapRecord& map, BatchNames* batch) {
  RenameBatch one(db, ugc, batch);
  VT_TRY_ASSIGN(std::string name, one.add_after_edit(map));
  // Nothing was added because the name already fits. `commit` would return an empty list, and
  // `front` below must not be called on that.
  if (one.size() == 0) return name;
  // The batch's statuses are kept: a status taken from the temporary list would not outlive it.
  const std::vector<Status> done = one.commit();
  VT_TRY(done.front());
  return name;
}

// The proposal is made first and its conflict is not used here: `add` runs the checks again and
// returns the error itself.
Result<std::string> RenameBatch::add_after_edit(const db::MapRecord& map) {
  if (map.status == db::MapStatus::Archived)
    return Error::user("Archivierte Maps werden nicht umbenannt — sie tragen im Archiv ihren Stammnamen und bekommen "
                       "beim Zurueckholen den PUBG-Namen.",
                       "Archived maps are not renamed — in the archive they keep their full name and get the PUBG "
                       "name when restored.");
  RenameProposal p = rename_proposal(ugc_, map, names_);
  if (!p.changes) return p.current;
  // A list number the user typed into the name is now the in-game number's job.
  std::optional<std::string> display_name;
  if (map.display_name) {
    std::string_view trimmed = text::trim(*map.display_name);
    std::string_view stripped = text::trim_start(naming::strip_number_prefix(trimmed).second);
    // A name that would be empty without its number is kept. The comparison is with the trimmed
    // text, so spaces around the name alone cause no change.
    if (stripped != trimmed && !stripped.empty()) display_name = std::string(stripped);
  }
  VT_TRY(add(map.id, p.current, p.proposed, db::RenameSource::SmartRename, std::move(display_name)));
  return p.proposed;
}

std::optional<std::string> not_installed_problem(const db::MapRecord& map) {
  switch (map.status) {
    case db::MapStatus::Installed: return std::nullopt;
    case db::MapStatus::Trashed: {
      // The display name is shown where there is one, else the file name.
      std::string name = map.display_name.value_or(map.filename);
      return current_lang() == Lang::De ? fmt::format("„{}“ liegt im Papierkorb. Stell sie erst wieder her.", name)
                                        : fmt::format("“{}” is in the trash. Restore it first.", name);
    }
    default: break;
  }
  return std::string(current_lang() == Lang::De ? "Archiviert — erst reaktivieren" : "Archived — reactivate it first");
}

Result<std::vector<RenamePreviewRow>> preview_rename_many(db::Db& db, const fs::path& ugc,
                                                          const std::vector<int64_t>& ids) {
  // One read of the batch's maps and of the names for the whole batch.
  VT_TRY_ASSIGN(auto maps, db::get_maps(db, ids));
  VT_TRY_ASSIGN(BatchNames batch, BatchNames::read(db));
  std::unordered_map<int64_t, const db::MapRecord*> by_id;
  for (const auto& m : maps) by_id.emplace(m.id, &m);
  // Another map gives its name up only if it is in the selection, is installed and has a different
  // name proposed. A trashed or archived owner therefore keeps blocking.
  auto moves_away = [&](int64_t other) {
    if (std::find(ids.begin(), ids.end(), other) == ids.end()) return false;
    auto it = by_id.find(other);
    return it != by_id.end() && it->second->status == db::MapStatus::Installed &&
           it->second->proposed_filename != it->second->filename;
  };
  std::vector<RenamePreviewRow> rows;
  for (int64_t id : ids) {
    auto it = by_id.find(id);
    if (it == by_id.end()) continue;
    const db::MapRecord& m = *it->second;
    RenameProposal p = rename_proposal(ugc, m, &batch);
    std::optional<std::string> problem = p.conflict;
    const bool bad_name = name_problem(p).has_value();
    std::vector<int64_t> others;
    if (p.changes)
      for (int64_t o : batch.owners(p.proposed))
        if (o != id) others.push_back(o);
    // Example: map 1 goes from a.pak to b.pak and map 2 from b.pak to c.pak; the conflict over
    // b.pak is dropped because its one owner leaves. The test for empty matters, since `all_of` is
    // true for an empty list and a file that no map owns would otherwise stop counting. A bad name
    // stays a problem whoever leaves.
    if (problem && !bad_name && p.changes && !others.empty() && std::all_of(others.begin(), others.end(), moves_away))
      problem.reset();
    // The map's own status outweighs whatever was found before. The branch after it covers a name
    // held by a map whose file is not in the way on disk, for instance one in the trash.
    if (auto refused = not_installed_problem(m)) {
      problem = refused;
    } else if (!problem && p.changes && !std::all_of(others.begin(), others.end(), moves_away)) {
      problem = current_lang() == Lang::De ? fmt::format("Eine andere Map heißt schon „{}“", p.proposed)
                                           : fmt::format("Another map is already called “{}”", p.proposed);
    }
    // `changes` still compares the full names. With the prefix "P1_", a step from x.pak to
    // P1_x.pak shows x.pak twice and yet counts as a change.
    auto cut = [&](const std::string& n) {
      const std::string& prefix = m.pubg_prefix.value_or("");
      return !prefix.empty() && n.starts_with(prefix) ? n.substr(prefix.size()) : n;
    };
    rows.push_back(RenamePreviewRow{id, cut(p.current), cut(p.proposed), p.changes, problem});
  }
  return rows;
}

Result<BatchNames> BatchNames::read(db::Db& db) {
  BatchNames out;
  VT_TRY(db.with([&](db::Conn& c) -> Status {
    VT_TRY_ASSIGN(db::Stmt st, c.prepare("SELECT id, filename FROM maps"));
    // Several ids can share one key, since A.pak and a.pak fold to the same text.
    return st.each([&](db::Stmt& s) { out.maps_[text::to_lower(s.col_text(1))].push_back(s.col_int(0)); });
  }));
  return out;
}

std::vector<int64_t> BatchNames::owners(std::string_view name) const {
  auto it = maps_.find(text::to_lower(name));
  return it == maps_.end() ? std::vector<int64_t>{} : it->second;
}

std::optional<std::string> BatchNames::entry(const fs::path& folder, std::string_view name) {
  auto [it, fresh] = folders_.try_emplace(folder);
  // The folder's slot is made before the listing, so a folder that cannot be listed stays empty
  // and is not tried again.
  if (fresh) {
    if (auto listed = platform::list_folder(folder)) {
      // Names that are not valid UTF-8 are left out, so this lookup does not see them.
      for (auto& e : *listed)
        if (text::is_valid_utf8(e.name)) it->second[text::to_lower(e.name)].push_back(std::move(e.name));
      // The order is needed twice: `front` below has to be the first in byte order, and `moved`
      // inserts by binary search.
      for (auto& [lower, names] : it->second) std::sort(names.begin(), names.end());
    }
  }
  auto found = it->second.find(text::to_lower(name));
  // An empty list is what `moved` leaves behind after the last spelling has gone; it means the
  // same as no entry.
  if (found == it->second.end() || found->second.empty()) return std::nullopt;
  for (const auto& n : found->second)
    if (n == name) return n;
  return found->second.front();
}

void BatchNames::moved(const fs::path& folder, std::string_view old_name, std::string_view new_name) {
  auto it = folders_.find(folder);
  // A folder not listed yet needs no update: its first listing will read the disk as it is after
  // the move.
  if (it == folders_.end()) return;
  // Only the exact old spelling goes; others that fold to the same key stay.
  std::erase(it->second[text::to_lower(old_name)], std::string(old_name));
  auto& names = it->second[text::to_lower(new_name)];
  names.insert(std::lower_bound(names.begin(), names.end(), new_name), std::string(new_name));
}

void BatchNames::renamed(int64_t map_id, std::string_view old_name, std::string_view new_name) {
  std::erase(maps_[text::to_lower(old_name)], map_id);
  maps_[text::to_lower(new_name)].push_back(map_id);
}

Result<std::string> restore_filename(db::Db& db, const fs::path& ugc, int64_t map_id, std::string_view filename) {
  VT_TRY_ASSIGN(auto map, db::get_map(db, map_id));
  if (!map) return map_gone_error();
  if (map->status != db::MapStatus::Installed)
    return Error::user("Archivierte Map erst reaktivieren, dann umbenennen.",
                       "Reactivate the archived map first, then rename it.");
  if (filename == map->filename) return map->filename;
  VT_TRY_ASSIGN(auto rows, db.with([&](db::Conn& c) { return db::filename_history(c, map_id); }));

  // Names back to the newest version switch belong to this file; older ones
  // to another version's file.
  bool allowed = false;
  // The order of the two tests around the break matters: the switch row's new name belongs to the
  // present file, its old name to the version before. With rows c → d, then the switch b → c, then
  // a → b, the names c and d are allowed, while b and a are refused.
  for (const auto& r : rows) {
    if (r.new_filename == filename) allowed = true;
    if (r.source == db::HistorySource::Version) break;
    if (r.old_filename == filename) allowed = true;
    if (allowed) break;
  }
  const db::FilenameHistoryEntry* row = nullptr;
  // This search covers the whole history, past the switch too, so that a refusal can tell a name
  // of another version from one the map never had.
  for (const auto& r : rows)
    if (r.old_filename == filename || r.new_filename == filename) {
      row = &r;
      break;
    }
  if (!allowed) {
    const std::string shown = error::shortened(filename);  // the caller's text
    if (row)
      return Error::user(
          fmt::format("„{}“ gehoerte zu einer anderen Version — dafuer unter „Versions“ die Version aktivieren.",
                      shown),
          fmt::format("“{}” belonged to another version — activate that version under “Versions” instead.", shown));
    return Error::user(fmt::format("„{}“ ist kein früherer Name dieser Map.", shown),
                       fmt::format("“{}” is not a previous name of this map.", shown));
  }
  // `row` is set here, because an allowed name was found in one of the same rows. For a row marked
  // `without_number` the name gets the map's present prefix, not the number it may have had then.
  std::string target = row->without_number && map->pubg_prefix
                           ? *map->pubg_prefix + std::string(naming::without_game_number(filename))
                           : std::string(filename);
  // With the prefix added, the target can turn out to be the present name after all, and then no
  // rename or history row is needed.
  if (target == map->filename) return target;
  VT_TRY(naming::validate_file_name(target));
  VT_TRY(rename_map_file(db, ugc, map_id, map->filename, target, db::RenameSource::Restore));
  return target;
}

}  // namespace vantrel::rename
