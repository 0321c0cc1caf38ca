/*
 * Switches a map to another version of its file and keeps the catalog's record of present and kept
 * files in step with the disk. activate_version does the main work: it records the present file,
 * sets it aside, moves the incoming file into place and then records the switch in one
 * transaction, taking the moves back when a step fails. activate_map_version checks a kept file
 * from _Archive and hands it on to activate_version, while delete_map_version removes such a file
 * but keeps its row. The moves are noted in a setting beforehand, and
 * recover_interrupted_activation uses that note after a crash. The order note, move, record, clear
 * the note must therefore stay.
 */
#include "maps/version_files.hpp"

#include <sys/stat.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/io.hpp"
#include "core/language.hpp"
#include "core/logging.hpp"
#include "db/db.hpp"
#include "db/filename_ops.hpp"
#include "db/settings.hpp"
#include "library/hash.hpp"
#include "library/placement.hpp"
#include "library/scan.hpp"
#include "maps/pending_deletions.hpp"
#include "maps/rename.hpp"
#include "maps/status_moves.hpp"
#include "maps/versions.hpp"
#include "naming/categories.hpp"
#include "naming/file_name.hpp"
#include "naming/file_name_check.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace vantrel::versions {
namespace fs = std::filesystem;
namespace {

constexpr const char* kTarget = "quorvik_lib::versions";
// Compared with text::char_count in check_new_file_name: 180 characters pass, 181 are refused as
// too long.
constexpr std::size_t kMaxVersionNameChars = 180;

std::string shown_name(const db::MapRecord& m) { return m.display_name.value_or(m.filename); }

Error version_missing(int64_t id) {
  return Error::user(fmt::format("Version {} nicht gefunden.", id), fmt::format("Version {} not found.", id));
}

// Whether an entry of the folder carries `name` in any letter case.
bool folder_has(const fs::path& folder, std::string_view name) {
  // When the folder cannot be searched, the exact spelling is still checked. A clash that differs
  // in letter case then goes unnoticed here.
  auto found = io::find_case_insensitive(folder, name);
  if (found) return found->has_value();
  return platform::exists_nofollow(folder / std::string(name));
}

// An activation moves two files before the catalog records the switch. It
// notes the moves first, so that after a crash in between the next rescan
// puts both files back where the catalog still expects them (else the scan
// would take the incoming file for a new map).
constexpr const char* kPendingKey = "versions.pending_activation";

// Two moves: `original` to `kept`, then `incoming` to `target`. `kept` and `original` are either
// both set or both empty, the latter when the map had no present file. `hash` is that of the
// incoming file; recovery uses it to tell whether the switch reached the catalog and whether the
// file at `target` is the one that was moved in.
struct PendingMoves {
  int64_t map_id = 0;
  std::string hash;
  fs::path incoming, target;
  std::optional<fs::path> kept, original;
};

// Notes the moves. A relative place outside the status folders notes
// nothing; such a crash is left to the scan.
Status note_pending(db::Db& db, const fs::path& ugc, const PendingMoves& m) {
  nlohmann::json j = nlohmann::json::object();
  auto incoming = archive::place_json(ugc, m.incoming), target = archive::place_json(ugc, m.target);
  if (!incoming || !target) return {};
  j["mapId"] = m.map_id;
  j["hash"] = m.hash;
  j["incoming"] = *incoming;
  j["target"] = *target;
  // Written as null when there was no previous file or its place cannot be expressed; recovery
  // moves the previous file back when both places can be read.
  j["kept"] = m.kept ? archive::place_json(ugc, *m.kept).value_or(nullptr) : nlohmann::json();
  j["original"] = m.original ? archive::place_json(ugc, *m.original).value_or(nullptr) : nlohmann::json();
  // A failure to store the note goes back to activate_version, which stops on it before a file has
  // moved.
  return db.with([&](db::Conn& c) { return db::set_setting(c, kPendingKey, j.dump()); });
}

// A failure is only logged, as the activation has its result by then. A note left behind by a
// finished switch moves nothing as long as the maps row holds the noted hash.
void clear_pending(db::Db& db) {
  Status s = db.with([&](db::Conn& c) { return db::delete_setting(c, kPendingKey); });
  if (!s) log::warn(kTarget, "Vermerk der Versionsumschaltung nicht gelöscht: {}", s.error().display());
}

}  // namespace

FileFacts file_facts(const fs::path& p) {
  struct stat st {};
  // lstat describes a link itself, not the file it points to. A missing file gives empty facts
  // instead of an error.
  if (::lstat(p.c_str(), &st) != 0) return {};
  FileFacts f;
  f.size = static_cast<int64_t>(st.st_size);
  // Seconds and nanoseconds become whole milliseconds, the rest cut: 12 s and 345678901 ns give
  // 12345. A time before 1970 is not filled in.
  if (st.st_mtim.tv_sec >= 0)
    f.mtime_ms = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  return f;
}

Status record_file(db::Db& db, int64_t map_id, std::string_view filename, const std::string& hash,
                   std::optional<int64_t> size, std::optional<int64_t> mtime_ms) {
  // The label is worked out and the version row written within one db.with call, so the label
  // rests on the same catalog state that the row is written to.
  return db.with([&](db::Conn& c) -> Status {
    VT_TRY_ASSIGN(Label label, label_for_map_file(c, map_id, filename, hash, mtime_ms));
    db::CurrentFileInfo info;
    info.file_size = size;
    info.file_mtime = mtime_ms;
    info.version_label = label.first;
    info.label_source = label.second;
    info.file_hash = hash;
    VT_TRY(db::sync_current_version(c, map_id, info));
    return {};
  });
}

Result<std::string> record_present_file(db::Db& db, int64_t map_id, std::string_view filename, const fs::path& path) {
  // Size and time are read before the content. If the file is written to during hashing, the older
  // facts are recorded, so the new time is not stored as if it belonged to content already read.
  FileFacts facts = file_facts(path);
  VT_TRY_ASSIGN(std::string hash, hash::hash_file(path));
  VT_TRY(record_file(db, map_id, filename, hash, facts.size, facts.mtime_ms));
  return hash;
}

// Undoes the moves in reverse order: the incoming file leaves `target` first, then the previous
// file returns to `original`. When the map keeps its file name both are the same path, and the
// previous file could not return while the incoming one still sits there.
void recover_interrupted_activation(db::Db& db, const fs::path& ugc) {
  auto stored = db.with([&](db::Conn& c) { return db::get_setting(c, kPendingKey); });
  if (!stored || !*stored) return;
  // Parsing without exceptions: a broken note gives a value that is no object, so no file is moved
  // and the note is dropped below.
  nlohmann::json j = nlohmann::json::parse(**stored, nullptr, false);
  if (j.is_object() && j["mapId"].is_number_integer() && j["hash"].is_string()) {
    int64_t map_id = j["mapId"].get<int64_t>();
    std::string hash = j["hash"].get<std::string>();
    auto now = db.with([&](db::Conn& c) { return c.query_opt_text("SELECT file_hash FROM maps WHERE id = ?1", map_id); });
    // The maps row already holding the incoming file's hash means the switch was recorded before
    // the stop. The files are then where they belong and both stay.
    bool switched = now && *now && **now == hash;
    auto incoming = archive::place_path(ugc, j["incoming"]), target = archive::place_path(ugc, j["target"]);
    // Moves back only what the activation moved. If it stopped before the second move, the
    // incoming file is still at its old place and the check fails; if some other file sits at
    // `target`, its hash differs and it stays.
    if (!switched && incoming && target && platform::is_regular_file_nofollow(*target) &&
        !platform::exists_nofollow(*incoming)) {
      auto h = hash::hash_file(*target);
      if (h && *h == hash && io::move_noreplace(*target, *incoming))
        log::warn(kTarget, "Abgebrochene Versionsumschaltung: {} zurück nach {}", target->string(), incoming->string());
    }
    auto kept = archive::place_path(ugc, j["kept"]), original = archive::place_path(ugc, j["original"]);
    // If the first move had not happened, `kept` does not exist and nothing is done. An occupied
    // `original` is left alone too.
    if (!switched && kept && original && platform::is_regular_file_nofollow(*kept) &&
        !platform::exists_nofollow(*original) && io::move_noreplace(*kept, *original))
      log::warn(kTarget, "Abgebrochene Versionsumschaltung: {} zurück nach {}", kept->string(), original->string());
  }
  // Cleared whatever came of it, also when a move back failed, so that an old note cannot act on
  // files that changed since. What is still out of place is left to the scan.
  clear_pending(db);
}

// Finds a name for a version file in _Archive. With base name "Harbor.pugc" and label "1.2" it
// tries "Harbor [1.2].pugc", then "Harbor [1.2] (2).pugc" and so on, until a name is free on disk
// and in the catalog.
Result<std::string> stored_file_name(db::Conn& c, const fs::path& ugc, std::string_view base_name,
                                     std::string_view label) {
  std::string_view stem = base_name;
  std::size_t dot = base_name.rfind('.');
  // A name whose last dot is its first character is kept whole. ".." has its last dot at position
  // 1 and would be cut to ".", hence its own check.
  if (dot != std::string_view::npos && dot != 0 && base_name != "..") stem = base_name.substr(0, dot);
  std::string base = fmt::format("{} [{}]", stem, naming::clean_file_name_chars(label));
  auto taken_in_archive = placement::folder_names(ugc / placement::kArchive);
  for (int n = 1;; ++n) {
    std::string candidate = n == 1 ? base + ".pugc" : fmt::format("{} ({}).pugc", base, n);
    // The folder and the catalog are both asked: a file may lie there without a row, and a row may
    // name a file that is gone.
    if (taken_in_archive->count(text::to_lower(candidate))) continue;
    VT_TRY_ASSIGN(bool stored, db::stored_filename_taken(c, candidate));
    if (!stored) return candidate;
  }
}

Error not_a_map_file_error(const fs::path& path) {
  // The path may hold bytes that are not UTF-8; the conversion comes last, so the finished text is
  // valid for the message.
  const std::string given = text::to_valid_utf8(error::shortened(path.string()));
  return Error::user("Keine .pugc-Datei: " + given, "Not a .pugc file: " + given);
}

Status check_new_file_name(std::string_view name) {
  if (text::char_count(name) > kMaxVersionNameChars)
    return Error::user(fmt::format("Ungültiger Dateiname „{}“: zu lang", error::shortened(name)),
                       fmt::format("Invalid file name “{}”: too long", error::shortened(name)));
  return naming::validate_file_name(name);
}

// Puts the new version's label into the map's file name. When the label does not fit or the new
// name is unusable or taken, the present name is returned instead of an error, so an activation
// does not fail for the sake of a nicer name. Only a failed catalog query is an error.
Result<std::string> file_name_for_version(db::Conn& c, const fs::path& ugc, const db::MapRecord& map,
                                          std::string_view label, db::LabelSource source) {
  // A label typed by the user counts, and so does one read from a file name unless it is a date
  // stamp. Labels from other sources leave the name as it is.
  bool number_label = source == db::LabelSource::Manual ||
                      (source == db::LabelSource::Filename && !naming::is_date_stamp(label));
  if (!number_label || !naming::is_version_label(label)) return map.filename;
  naming::FileNameParts parts = naming::parse_file_name_builtin(map.filename);
  // A version part is replaced, not added: a name without one stays unchanged.
  if (!parts.version) return map.filename;
  parts.version = std::string(label);
  std::string candidate = naming::clean_file_name_chars(naming::build_file_name(parts));
  if (candidate == map.filename || !check_new_file_name(candidate)) return map.filename;
  // The name must be free in the UGC folder and among the archived names, and below in the
  // catalog, where the map itself may own it.
  if (platform::exists_nofollow(ugc / candidate) || rename::archived_name_taken(ugc, candidate)) return map.filename;
  VT_TRY_ASSIGN(auto owners, db::find_map_by_filename(c, candidate));
  for (int64_t id : owners)
    if (id != map.id) return map.filename;
  return candidate;
}

// Returns nothing when there was no file to move or the move worked. Otherwise it returns a
// sentence saying where the previous file lies, which error_with_note appends to the error shown
// to the user.
std::optional<std::string> move_previous_back(const std::optional<fs::path>& kept, const fs::path& original) {
  if (!kept) return std::nullopt;
  std::string reason;
  // Checked first to give a reason in the user's language; move_noreplace would refuse an occupied
  // place as well.
  if (platform::exists_nofollow(original)) {
    reason = current_lang() == Lang::De ? "Ziel ist belegt" : "Target is taken";
  } else {
    Status s = io::move_noreplace(*kept, original);
    if (s) return std::nullopt;
    reason = s.error().display();
  }
  log::error(kTarget, "Zurückbewegen von {} nach {} nicht möglich: {}", kept->string(), original.string(), reason);
  return previous_version_note(*kept);
}

// Both texts begin with a space because they are appended directly to a finished sentence.
std::string previous_version_note(const fs::path& path) {
  return current_lang() == Lang::De ? fmt::format(" Die bisherige Version liegt unter {}.", path.string())
                                    : fmt::format(" The previous version is at {}.", path.string());
}

Error target_taken_error(std::string_view name) {
  return Error::user(fmt::format("Im UGC-Ordner gibt es schon „{}“.", name),
                     fmt::format("The UGC folder already contains “{}”.", name));
}

// For the case where the new file could not be moved back either: neither file is where the
// catalog expects it, so the message names the place of the new one and, if there is one, of the
// previous one.
Error new_file_left_error(const Error& cause, const fs::path& new_file, const std::optional<fs::path>& previous) {
  std::string msg = error::user_message(cause);
  std::string note = previous ? previous_version_note(*previous) : "";
  return Error::user(
      fmt::format("{} Die neue Datei liegt unter {}.{} Bitte in der Library auf „Aktualisieren“ klicken.", msg,
                  new_file.string(), note),
      fmt::format("{} The new file is at {}.{} Please click “Refresh” in the library.", msg, new_file.string(), note));
}

// Without a note the error passes through unchanged, with its kind. With one it becomes a user
// error that carries the old message, the note and the advice to refresh.
Error error_with_note(Error e, const std::optional<std::string>& note) {
  if (!note) return e;
  std::string msg = error::user_message(e);
  return Error::user(fmt::format("{}{} Bitte in der Library auf „Aktualisieren“ klicken.", msg, *note),
                     fmt::format("{}{} Please click “Refresh” in the library.", msg, *note));
}

// First come refusals and the choice of names, then the two moves, then the catalog.
// `in.file_hash` must be the hash of the file at `in.path`, as that file is not hashed again here.
// Up to note_pending no map file has moved, though the row of the present file may have been
// updated.
Status activate_version(db::Db& db, const fs::path& ugc, int64_t map_id, IncomingVersion in) {
  VT_TRY_ASSIGN(auto found, db::get_map(db, map_id));
  if (!found)
    return Error::user(fmt::format("Map {} nicht gefunden.", map_id), fmt::format("Map {} not found.", map_id));
  const db::MapRecord& map = *found;
  // A trashed map has to be refused here: the choice of the target folder below would put its new
  // file into the UGC folder.
  if (map.status == db::MapStatus::Trashed)
    return Error::user(
        fmt::format("„{}“ liegt im Papierkorb. Stell sie erst wieder her, dann kannst du eine neue Version übernehmen.",
                    shown_name(map)),
        fmt::format("“{}” is in the trash. Restore it first, then you can import a new version.", shown_name(map)));

  // The present file, when it is a regular file under the map's name.
  std::optional<fs::path> present;
  // If the file is missing, is a link or has a name that join_child rejects, `present` stays empty
  // and the activation goes on with just the incoming file to move.
  if (auto p = platform::join_child(rename::map_folder(ugc, map), map.filename);
      p && platform::is_regular_file_nofollow(*p))
    present = *p;
  if (present) {
    FileFacts facts = file_facts(*present);
    VT_TRY_ASSIGN(std::string hash, hash::hash_file(*present));
    // Recording the present file would make the kept row current and leave
    // its file in _Archive without a row: refuse before anything changes.
    if (in.known_version && hash == in.file_hash)
      return Error::user("Diese Version ist schon die aktuelle.", "This version is already the current one.");
    // The present file may have changed since the last scan. Recording it now gives its actual
    // content a version row before it is set aside.
    VT_TRY(record_file(db, map_id, map.filename, hash, facts.size, facts.mtime_ms));
  }

  // Must be read after record_file: the id and label of this row describe the present file and are
  // used below for the kept name and the switch.
  VT_TRY_ASSIGN(auto current, db.with([&](db::Conn& c) { return db::current_map_version(c, map_id); }));
  if (!in.known_version) {
    VT_TRY_ASSIGN(auto rows, db.with([&](db::Conn& c) { return db::versions_of_map(c, map_id); }));
    // A file already known by its hash has three cases: the current version is refused, an older
    // one whose file is still kept is refused in favour of activating that one, and an older one
    // whose file was deleted is accepted.
    if (const db::MapVersion* v = db::find_version_by_hash(rows, in.file_hash)) {
      if (v->is_current)
        return Error::user(fmt::format("Diese Datei ist schon die aktuelle Version von „{}“.", shown_name(map)),
                           fmt::format("This file is already the current version of “{}”.", shown_name(map)));
      if (v->stored_filename)
        return Error::user(fmt::format("Diese Datei ist eine aeltere Version ({}) von „{}“ — bitte im Detail-Fenster "
                                       "aktivieren.",
                                       v->version_label, shown_name(map)),
                           fmt::format("This file is an older version ({}) of “{}” — please activate it in the "
                                       "details window.",
                                       v->version_label, shown_name(map)));
      // The old row is used again with its own label and label source, which replace those of the
      // import, so the same content does not get a second row.
      in.known_version = v->id;
      in.version_label = v->version_label;
      in.label_source = v->label_source;
    }
  }

  VT_TRY_ASSIGN(std::string new_name, db.with([&](db::Conn& c) {
                  return file_name_for_version(c, ugc, map, in.version_label, in.label_source);
                }));
  bool stays_archived = map.status == db::MapStatus::Archived && in.stays_archived;
  // An archived map stays in _Archive if the caller asked for it, and an installed standby map
  // stays in the standby folder. Otherwise the file goes to the UGC folder, so an import without
  // `stays_archived` brings an archived map back.
  fs::path target_folder = stays_archived ? ugc / placement::kArchive
                           : map.standby && map.status == db::MapStatus::Installed ? ugc / placement::kStandby
                                                                                   : ugc;
  VT_TRY_ASSIGN(fs::path target, io::child_path(target_folder, new_name));

  std::optional<std::string> stored;
  std::optional<fs::path> kept_path;
  if (present && in.delete_previous) {
    // The file to be deleted is first renamed within its own folder, not removed, so it can still
    // come back if a later step fails. `stored` stays empty on this path.
    kept_path = present->parent_path() / deletion_name(present->filename().string());
  } else if (present) {
    VT_TRY_ASSIGN(fs::path archive, archive::status_folder_ready(ugc, placement::kArchive));
    std::string label = current ? current->version_label : "alt";
    VT_TRY_ASSIGN(stored,
                  db.with([&](db::Conn& c) { return stored_file_name(c, ugc, map.stem_filename, label); }));
    VT_TRY_ASSIGN(kept_path, io::child_path(archive, *stored));
  }
  // The last step before files move; if it fails, nothing on disk has changed. From here on each
  // way out has to clear the note, directly or through `undo`.
  VT_TRY(note_pending(db, ugc, PendingMoves{map_id, in.file_hash, in.path, target, kept_path, present}));

  // From here on the previous file is kept at `kept`.
  std::optional<fs::path> kept;
  if (present) {
    // The present file has to go first: with an unchanged name it occupies the very path the
    // incoming file needs.
    if (Status s = io::move_noreplace(*present, *kept_path); !s) {
      clear_pending(db);
      return s;
    }
    kept = kept_path;
  }
  fs::path original = present.value_or(fs::path());
  // Call it once the incoming file is back at `in.path` or has not moved, as it may occupy the
  // place of the previous file. The note is cleared last, so a crash during the move back can
  // still be recovered.
  auto undo = [&] {
    auto note = present ? move_previous_back(kept, original) : std::nullopt;
    clear_pending(db);
    return note;
  };

  // Looked up after the previous file left, or the map's own old file would count as a clash. It
  // also catches "harbor.pugc" against "Harbor.pugc", which move_noreplace does not see where the
  // file system tells letter cases apart.
  if (folder_has(target_folder, new_name)) return error_with_note(target_taken_error(new_name), undo());
  if (Status moved = io::move_noreplace(in.path, target); !moved) {
    // A file that appeared at the target since the check is the same clash.
    if (moved.error().io_kind() == IoKind::AlreadyExists)
      return error_with_note(target_taken_error(new_name), undo());
    return error_with_note(moved.error(), undo());
  }
  // A link swapped in for the incoming file after it was checked moved as a
  // link: it goes back, and the switch is refused.
  if (!platform::is_regular_file_nofollow(target)) {
    if (Status back = io::move_noreplace(target, in.path); !back)
      log::error(kTarget, "Zurückbewegen von {} fehlgeschlagen: {}", target.string(), back.error().display());
    return error_with_note(not_a_map_file_error(in.path), undo());
  }

  FileFacts facts = file_facts(target);
  db::VersionSwitch sw;
  sw.file_size = facts.size;
  sw.file_mtime = facts.mtime_ms;
  if (current) sw.previous_current = current->id;
  sw.known_version = in.known_version;
  sw.filename = new_name;
  sw.file_hash = in.file_hash;
  sw.version_label = in.version_label;
  sw.label_source = in.label_source;
  sw.map_id = map_id;
  if (label_as_map_version(in.version_label, in.label_source)) sw.map_version = in.version_label;
  // Empty when the previous file is to be deleted, so the switch is not given an archive name for
  // a file that will not be there.
  sw.previous_stored_filename = kept ? stored : std::nullopt;
  sw.original_filename = in.original_filename;
  sw.stays_archived = stays_archived;
  // The caller's own catalog changes in `with_switch` run in the same transaction. If they fail,
  // the commit is not reached and the files are moved back below.
  auto switched = db.with([&](db::Conn& c) -> Result<int64_t> {
    VT_TRY_ASSIGN(db::Tx tx, c.begin());
    VT_TRY_ASSIGN(int64_t id, db::switch_current_version(c, sw));
    if (in.with_switch) VT_TRY(in.with_switch(c));
    VT_TRY(tx.commit());
    return id;
  });
  if (!switched) {
    // The new file must leave `target` before undo runs. If it cannot, the previous file stays at
    // `kept`, because its old place may be the occupied one, and the user is told where both lie.
    if (Status back = io::move_noreplace(target, in.path); back) return error_with_note(switched.error(), undo());
    else
      log::error(kTarget, "Zurückbewegen der neuen Datei {} fehlgeschlagen: {}", target.string(),
                 back.error().display());
    clear_pending(db);
    return new_file_left_error(switched.error(), target, kept);
  }

  clear_pending(db);
  // The previous file is removed only now that the switch is committed. A failure is just logged,
  // since the new version is already in place.
  if (kept && in.delete_previous) {
    if (Status gone = io::remove_file(*kept); !gone)
      log::warn(kTarget, "Alte Version {} nicht gelöscht: {}", kept->string(), gone.error().display());
  }
  if (stays_archived) return {};
  // Read again because the switch changed the record, and the proposed name may differ from the
  // file name chosen above.
  VT_TRY_ASSIGN(auto after, db::get_map(db, map_id));
  if (!after || after->filename == after->proposed_filename) return {};
  // An extra step after a finished switch: if the rename fails, the version stays active under its
  // present name and the call still succeeds.
  if (Status s = rename::rename_map_file(db, ugc, map_id, after->filename, after->proposed_filename,
                                         db::RenameSource::Version);
      !s)
    log::warn(kTarget, "Neue Version behält ihren Namen {}: {}", after->filename, s.error().display());
  return {};
}

// Brings back a version whose file is kept in _Archive. The checks made here come before
// activate_version records or moves anything, so a missing or changed archive file leaves both
// catalog and disk as they were.
Status activate_map_version(db::Db& db, const fs::path& ugc, int64_t version_id) {
  VT_TRY_ASSIGN(auto row, db.with([&](db::Conn& c) { return db::get_map_version(c, version_id); }));
  if (!row) return version_missing(version_id);
  if (row->is_current)
    return Error::user("Diese Version ist schon die aktuelle.", "This version is already the current one.");
  if (!row->stored_filename)
    return Error::user("Die Datei dieser Version wurde gelöscht — sie lässt sich nicht wiederherstellen.",
                       "The file of this version was deleted — it cannot be restored.");
  VT_TRY(placement::checked_status_folder(ugc, placement::kArchive));
  auto path = platform::join_child(ugc / placement::kArchive, *row->stored_filename);
  if (!path || !platform::is_regular_file_nofollow(*path)) {
    std::string shown = (ugc / placement::kArchive / *row->stored_filename).string();
    return Error::user(fmt::format("Die Datei der Version fehlt: {}", shown),
                       fmt::format("The file of the version is missing: {}", shown));
  }
  VT_TRY_ASSIGN(std::string hash, hash::hash_file(*path));
  // The file in _Archive may have been replaced under the same name. Activating it would record
  // other content under this version's hash and label.
  if (hash != row->file_hash)
    return Error::user(fmt::format("Die Archivdatei „{}“ passt nicht mehr zu Version {} — nichts geändert.",
                                   *row->stored_filename, row->version_label),
                       fmt::format("The archive file “{}” no longer matches version {} — nothing changed.",
                                   *row->stored_filename, row->version_label));
  IncomingVersion in;
  // With the row given, activate_version skips its search by hash, which would refuse this version
  // for still having a kept file.
  in.known_version = row->id;
  in.path = *path;
  in.file_hash = row->file_hash;
  in.version_label = row->version_label;
  in.label_source = row->label_source;
  in.original_filename = row->original_filename;
  // Takes effect for an archived map only: its new file then stays in _Archive. For other maps
  // activate_version ignores the flag.
  in.stays_archived = true;
  return activate_version(db, ugc, row->map_id, std::move(in));
}

// Deletes the kept file of an older version and clears its stored name, while the row stays in the
// history. Its hash can still be matched when the same file is imported again.
Status delete_map_version(db::Db& db, const fs::path& ugc, int64_t version_id) {
  VT_TRY_ASSIGN(auto row, db.with([&](db::Conn& c) { return db::get_map_version(c, version_id); }));
  if (!row) return version_missing(version_id);
  VT_TRY_ASSIGN(auto map, db::get_map(db, row->map_id));
  if (map && map->status == db::MapStatus::Trashed)
    return Error::user(fmt::format("„{}“ liegt im Papierkorb. Stell sie erst wieder her.", shown_name(*map)),
                       fmt::format("“{}” is in the trash. Restore it first.", shown_name(*map)));
  // The current version has the map's own file, not a kept copy, so deleting it would take the
  // map's file away.
  if (row->is_current)
    return Error::user("Die aktuelle Version kann nicht gelöscht werden.", "The current version cannot be deleted.");
  if (!row->stored_filename)
    return Error::user("Die Datei dieser Version ist schon gelöscht.", "The file of this version is already deleted.");

  // The stored name comes from the catalog (a restored backup among its
  // sources): only a plain name inside _Archive, only a regular file there.
  VT_TRY(placement::checked_status_folder(ugc, placement::kArchive));
  auto path = platform::join_child(ugc / placement::kArchive, *row->stored_filename);
  if (!path) {
    log::warn(kTarget, "Version {}: gespeicherter Name {} ist kein Dateiname — Verlauf wird bereinigt", version_id,
              *row->stored_filename);
  } else if (platform::is_regular_file_nofollow(*path)) {
    VT_TRY_ASSIGN(std::string hash, hash::hash_file(*path));
    // The file is removed only if its content is still that of this version. Another file that
    // took the name stays, and just the stored name is cleared.
    if (hash == row->file_hash) {
      // If removing fails, the call ends here with the stored name intact, so the deletion can be
      // tried again.
      VT_TRY(io::remove_file(*path));
    } else {
      log::warn(kTarget, "{} gehört nicht (mehr) zu Version {} — Datei bleibt, Verlauf wird bereinigt",
                path->string(), row->version_label);
    }
  }
  // Comes after the file is gone: a stop in between leaves a row naming a missing file, and a
  // second call skips the removal and clears the name. The other order would leave a file in
  // _Archive that no row names.
  return db.with([&](db::Conn& c) { return db::clear_version_stored_filename(c, version_id); });
}

}  // namespace vantrel::versions
