/*
 * Moves map files between the UGC folder and its status folders so that disk and catalog agree
 * again after a failure or a crash. A move is noted in the settings, done without replacing an
 * existing file, recorded in the map's row, and the note is then cleared. A failed record sends
 * the file back. Recovery compares a leftover note with the row and either leaves the file or
 * returns it. One settings key holds the note, so it describes one move at a time.
 */
#include "maps/status_moves.hpp"

#include <fmt/format.h>

#include "core/io.hpp"
#include "core/logging.hpp"
#include "db/db.hpp"
#include "db/filename_ops.hpp"
#include "db/map_writes.hpp"
#include "db/settings.hpp"
#include "db/versions.hpp"
#include "library/placement.hpp"
#include "library/scan.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace vantrel::archive {
namespace fs = std::filesystem;

Result<fs::path> status_folder_ready(const fs::path& ugc, std::string_view sub) {
  VT_TRY_ASSIGN(fs::path folder, placement::checked_status_folder(ugc, sub));
  std::error_code ec;
  // An existing folder also makes this return false but leaves ec clear, so ec and not the return
  // value tells a failure.
  fs::create_directories(folder, ec);
  if (ec) return Error::io(ec.value(), "create " + folder.string());
  return folder;
}

Result<std::optional<std::string>> pick_free_name(db::Conn& c, const fs::path& folder, int64_t map_id,
                                                  std::initializer_list<std::string_view> candidates) {
  auto in_folder = placement::folder_names(folder);
  for (std::string_view name : candidates) {
    if (name.empty() || in_folder->count(text::to_lower(name))) continue;
    VT_TRY_ASSIGN(auto owners, db::find_map_by_filename(c, name));
    // The map's own row does not block a name: for map 7, owners {7} leave it free, while {7, 9}
    // make it taken.
    bool other = false;
    for (int64_t id : owners) other = other || id != map_id;
    if (other) continue;
    VT_TRY_ASSIGN(bool stored, db::stored_filename_taken(c, name));
    if (!stored) return std::optional<std::string>(std::string(name));
  }
  return std::optional<std::string>{};
}

Error conflict_error(std::string_view filename) {
  log::warn("quorvik_lib::archive", "Archiv-Konflikt für {}: aktive und archivierte Datei existieren", filename);
  return Error::user(
      fmt::format("„{}“ liegt sowohl im UGC-Ordner als auch im Archiv (_Archive). Es wird nichts verschoben — bitte "
                  "eine der beiden Dateien umbenennen oder entfernen.",
                  filename),
      fmt::format("“{}” is in both the UGC folder and the archive (_Archive). Nothing is moved — please rename or "
                  "remove one of the two files.",
                  filename));
}

namespace {
// A file taken in from elsewhere (the inbox) is noted by its full path, marked
// "*"; it is put back there only under a map file's name, so a note brought
// back by a restored backup can move a map file to no other kind of file.
constexpr const char* kOutside = "*";
}  // namespace

std::optional<nlohmann::json> place_json(const fs::path& ugc, const fs::path& p) {
  fs::path folder = p.parent_path();
  // Only a direct child of one of these folders matches: ugc/a.pugc becomes ["", "a.pugc"]. An
  // absolute path deeper down falls through to the full-path form below.
  for (const char* sub : {"", placement::kArchive, placement::kStandby, placement::kTrash})
    if (folder == (*sub ? ugc / sub : ugc)) return nlohmann::json::array({sub, p.filename().string()});
  if (p.is_absolute()) return nlohmann::json::array({kOutside, p.string()});
  return std::nullopt;
}

std::optional<fs::path> place_path(const fs::path& ugc, const nlohmann::json& j) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_string() || !j[1].is_string()) return std::nullopt;
  std::string sub = j[0].get<std::string>();
  if (sub == kOutside) {
    fs::path p = j[1].get<std::string>();
    std::string name = p.filename().string();
    if (!p.is_absolute() || !platform::is_plain_name(name) || !scanner::has_map_extension(name) ||
        !platform::is_dir_nofollow(p.parent_path()))
      return std::nullopt;
    return p;
  }
  if (!sub.empty() && sub != placement::kArchive && sub != placement::kStandby && sub != placement::kTrash)
    return std::nullopt;
  return platform::join_child(sub.empty() ? ugc : ugc / sub, j[1].get<std::string>());
}

namespace {
constexpr const char* kMoveNoteKey = "maps.pending_move";
}  // namespace

Status note_move(db::Db& db, const fs::path& ugc, int64_t map_id, const fs::path& from, const fs::path& to,
                 MoveRecord done) {
  auto f = place_json(ugc, from), t = place_json(ugc, to);
  // A place that cannot be expressed is no error: the caller gets success and goes on without a
  // note.
  if (!f || !t) return {};
  nlohmann::json j = {{"mapId", map_id}, {"from", *f}, {"to", *t}, {"done", static_cast<int>(done)}};
  return db.with([&](db::Conn& c) { return db::set_setting(c, kMoveNoteKey, j.dump()); });
}

void clear_move_note(db::Db& db) {
  Status s = db.with([&](db::Conn& c) { return db::delete_setting(c, kMoveNoteKey); });
  if (!s) log::warn("quorvik_lib::archive", "Vermerk der Verschiebung nicht gelöscht: {}", s.error().display());
}

void recover_interrupted_move(db::Db& db, const fs::path& ugc) {
  auto stored = db.with([&](db::Conn& c) { return db::get_setting(c, kMoveNoteKey); });
  if (!stored || !*stored) return;
  nlohmann::json j = nlohmann::json::parse(**stored, nullptr, false);
  // On an object, a missing key yields null, which place_path refuses, so an incomplete note moves
  // nothing and is just cleared. Text that failed to parse is no object, and indexing it by key
  // would throw.
  auto from = j.is_object() ? place_path(ugc, j["from"]) : std::nullopt;
  auto to = j.is_object() ? place_path(ugc, j["to"]) : std::nullopt;
  if (from && to && j["mapId"].is_number_integer() && j["done"].is_number_integer()) {
    int64_t id = j["mapId"].get<int64_t>();
    auto row = db.with([&](db::Conn& c) -> Result<std::optional<fs::path>> {
      VT_TRY_ASSIGN(db::Stmt st, c.prepare("SELECT status, standby, filename FROM maps WHERE id = ?1", id));
      VT_TRY_ASSIGN(bool found, st.step());
      if (!found) return std::optional<fs::path>{};
      auto status = db::parse_status(st.col_text(0));
      auto folder = placement::status_folder(ugc, status ? *status : db::MapStatus::Installed, st.col_int(1) != 0);
      // Three answers stay apart here: a failed query is an error, a missing row is an empty
      // optional, and a row whose status has no folder is an empty path, which matches no noted
      // place.
      return std::optional<fs::path>(folder ? *folder / st.col_text(2) : fs::path());
    });
    bool recorded = false;
    switch (static_cast<MoveRecord>(j["done"].get<int>())) {
      // Example: if the row already names `to`, the crash came after the record and the file
      // stays. If it still names `from`, the record was never made and the file goes back.
      case MoveRecord::Placed: recorded = row && *row && **row == *to; break;
      case MoveRecord::RowGone: recorded = row && !*row; break;
      case MoveRecord::RowBack: recorded = row && *row; break;
    }
    // Without a readable catalog nothing is moved. The file must lie at `to` with nothing at
    // `from`; a crash before the move itself left it at `from`, so there is nothing to undo.
    if (row && !recorded && platform::is_regular_file_nofollow(*to) && !platform::exists_nofollow(*from) &&
        io::move_noreplace(*to, *from))
      log::warn("quorvik_lib::archive", "Abgebrochene Verschiebung: {} zurück nach {}", to->string(), from->string());
  }
  clear_move_note(db);
}

Status move_with_status(db::Db& db, const fs::path& ugc, int64_t map_id, const fs::path& from, const fs::path& to,
                        std::string_view new_name, db::MapStatus status, const char* log_target) {
  // The note must be stored before the file moves, or a crash right after the move would leave no
  // trace of it. If it cannot be written, the file stays where it is.
  VT_TRY(note_move(db, ugc, map_id, from, to, MoveRecord::Placed));
  if (Status moved = io::move_noreplace(from, to); !moved) {
    clear_move_note(db);
    return moved;
  }
  Status written = db.with([&](db::Conn& c) {
    return db::restore_map_row(c, map_id, new_name, status == db::MapStatus::Archived);
  });
  clear_move_note(db);
  if (written) return {};
  // The caller gets the error of the failed record either way; a failure to put the file back is
  // only logged.
  if (Status back = io::move_noreplace(to, from); !back)
    log::error(log_target, "Datei ließ sich nicht zurücklegen: {} → {} ({})", to.string(), from.string(),
               back.error().display());
  return written;
}

bool regular_file_at(const std::optional<fs::path>& p) { return p && platform::is_regular_file_nofollow(*p); }

}  // namespace vantrel::archive
