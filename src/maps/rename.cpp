#include "maps/rename.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/io.hpp"
#include "core/language.hpp"
#include "core/logging.hpp"
#include "db/db.hpp"
#include "db/history.hpp"
#include "db/map_writes.hpp"
#include "library/placement.hpp"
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
std::optional<std::string> other_entry_named(const fs::path& folder, std::string_view name, const fs::path& own) {
  auto found = io::find_case_insensitive(folder, name);
  std::optional<std::string> entry;
  if (found) {
    entry = *found;
  } else if (platform::exists_nofollow(folder / std::string(name))) {
    entry = std::string(name);
  }
  if (!entry) return std::nullopt;
  fs::path p = folder / *entry;
  if (p == own || platform::same_file(p, own)) return std::nullopt;
  return entry;
}

// Two renames through the hidden temporary name, for a file system that
// holds the old and the new spelling as one name.
Status rename_through_temp(const fs::path& folder, const fs::path& from, const fs::path& to,
                           std::string_view new_name) {
  fs::path temp = folder / naming::case_rename_temp_name(new_name);
  VT_TRY(io::move_noreplace(from, temp));
  if (Status s = io::move_noreplace(temp, to); !s) {
    (void)io::move_noreplace(temp, from);
    return s;
  }
  return {};
}

}  // namespace

fs::path map_folder(const fs::path& ugc, const db::MapRecord& map) {
  return placement::status_folder(ugc, map.status, map.standby).value_or(ugc);
}

std::optional<std::string> archived_name_taken(const fs::path& ugc, std::string_view name) {
  auto found = io::find_case_insensitive(ugc / placement::kArchive, name);
  if (!found) return std::nullopt;
  return *found;
}

Status move_map_file(const fs::path& ugc, const fs::path& folder, std::string_view old_name,
                     std::string_view new_name) {
  if (old_name == new_name) return {};
  VT_TRY_ASSIGN(fs::path from, io::child_path(folder, old_name));
  VT_TRY_ASSIGN(fs::path to, io::child_path(folder, new_name));
  if (!platform::exists_nofollow(from)) return file_gone(old_name);
  if (auto found = archived_name_taken(ugc, new_name)) return archived_error(*found);
  if (other_entry_named(folder, new_name, from)) return folder_taken(new_name);

  if (platform::exists_nofollow(to)) {
    // Only the file's own name in another letter case is left here.
    VT_TRY(rename_through_temp(folder, from, to, new_name));
    log::info(kTarget, "Renamed {} → {} (Schreibweise)", old_name, new_name);
    return {};
  }
  VT_TRY(io::move_noreplace(from, to));
  log::info(kTarget, "Renamed {} → {}", old_name, new_name);
  return {};
}

Status rename_map_file(db::Db& db, const fs::path& ugc, int64_t map_id, std::string_view old_name,
                       std::string_view new_name, db::RenameSource source) {
  VT_TRY_ASSIGN(auto owners, db.with([&](db::Conn& c) { return db::find_map_by_filename(c, new_name); }));
  if (std::any_of(owners.begin(), owners.end(), [&](int64_t id) { return id != map_id; }))
    return Error::user(fmt::format("Eine andere Map in der Library heißt schon „{}“.", new_name),
                       fmt::format("Another map in the library is already called “{}”.", new_name));
  VT_TRY(naming::validate_file_name(new_name));
  // The folder needs only the status and the standby flag: no full record.
  VT_TRY_ASSIGN(fs::path folder, db.with([&](db::Conn& c) -> Result<fs::path> {
                  VT_TRY_ASSIGN(db::Stmt st, c.prepare("SELECT status, standby FROM maps WHERE id = ?1", map_id));
                  VT_TRY_ASSIGN(bool row, st.step());
                  if (!row) return ugc;
                  auto status = db::parse_status(st.col_text(0));
                  return placement::status_folder(ugc, status ? *status : db::MapStatus::Installed, st.col_int(1) != 0)
                      .value_or(ugc);
                }));

  VT_TRY(move_map_file(ugc, folder, old_name, new_name));
  Status written = db.with([&](db::Conn& c) { return db::set_map_filename(c, map_id, new_name, source); });
  if (written) return {};
  if (Status back = move_map_file(ugc, folder, new_name, old_name); !back)
    log::error(kTarget, "Zurückbenennen von {} fehlgeschlagen: {}", new_name, back.error().display());
  return written;
}

RenameProposal rename_proposal(const fs::path& ugc, const db::MapRecord& map) {
  RenameProposal p;
  p.current = map.filename;
  p.proposed = map.proposed_filename;
  p.changes = p.current != p.proposed;
  if (!p.changes) return p;
  if (auto found = archived_name_taken(ugc, p.proposed)) {
    p.conflict = archived_error(*found).text();
    return p;
  }
  fs::path folder = map_folder(ugc, map);
  auto own = platform::join_child(folder, p.current);
  if (platform::is_plain_name(p.proposed) && own && other_entry_named(folder, p.proposed, *own))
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
  if (map->status == db::MapStatus::Archived)
    return Error::user("Archivierte Maps werden nicht umbenannt — sie tragen im Archiv ihren Stammnamen und bekommen "
                       "beim Zurueckholen den PUBG-Namen.",
                       "Archived maps are not renamed — in the archive they keep their full name and get the PUBG "
                       "name when restored.");
  RenameProposal p = rename_proposal(ugc, *map);
  if (!p.changes) return p.current;
  VT_TRY(rename_map_file(db, ugc, map_id, p.current, p.proposed, db::RenameSource::SmartRename));

  // A list number the user typed into the name is now the in-game number's job.
  if (map->display_name) {
    std::string_view trimmed = text::trim(*map->display_name);
    std::string_view stripped = text::trim_start(naming::strip_number_prefix(trimmed).second);
    if (stripped != trimmed && !stripped.empty())
      VT_TRY(db.with([&](db::Conn& c) { return db::set_display_name(c, map_id, stripped); }));
  }
  return p.proposed;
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
  for (const auto& r : rows) {
    if (r.new_filename == filename) allowed = true;
    if (r.source == db::HistorySource::Version) break;
    if (r.old_filename == filename) allowed = true;
    if (allowed) break;
  }
  const db::FilenameHistoryEntry* row = nullptr;
  for (const auto& r : rows)
    if (r.old_filename == filename || r.new_filename == filename) {
      row = &r;
      break;
    }
  if (!allowed) {
    if (row)
      return Error::user(
          fmt::format("„{}“ gehoerte zu einer anderen Version — dafuer unter „Versions“ die Version aktivieren.",
                      filename),
          fmt::format("“{}” belonged to another version — activate that version under “Versions” instead.", filename));
    return Error::user(fmt::format("„{}“ ist kein früherer Name dieser Map.", filename),
                       fmt::format("“{}” is not a previous name of this map.", filename));
  }
  std::string target = row->without_number ? map->pubg_prefix.value_or("") + std::string(filename)
                                           : std::string(filename);
  if (target == map->filename) return target;
  VT_TRY(naming::validate_file_name(target));
  VT_TRY(rename_map_file(db, ugc, map_id, map->filename, target, db::RenameSource::Restore));
  return target;
}

}  // namespace vantrel::rename
