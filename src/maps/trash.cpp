#include "maps/trash.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <set>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "core/io.hpp"
#include "core/logging.hpp"
#include "db/db.hpp"
#include "db/filename_ops.hpp"
#include "db/map_writes.hpp"
#include "db/screenshots.hpp"
#include "db/settings.hpp"
#include "db/versions.hpp"
#include "library/placement.hpp"
#include "maps/rename.hpp"
#include "maps/status_moves.hpp"
#include "pictures/screenshots.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace vantrel::trash {
namespace fs = std::filesystem;
namespace {

constexpr const char* kTarget = "quorvik_lib::trash";
constexpr const char* kFormerTrash = "_Papierkorb";

std::string shown(const db::MapRecord& m) { return m.display_name.value_or(m.filename); }

Error map_missing(int64_t id) {
  return Error::user(fmt::format("Map {} nicht gefunden.", id), fmt::format("Map {} not found.", id));
}

Result<db::MapRecord> read_map(db::Db& db, int64_t id) {
  VT_TRY_ASSIGN(auto map, db::get_map(db, id));
  if (!map) return map_missing(id);
  return std::move(*map);
}

// "{stem} ({n}){ext}": the extension keeps its dot; a name without a dot, or
// whose only dot comes first, is all stem.
std::string numbered(std::string_view name, int n) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return fmt::format("{} ({})", name, n);
  return fmt::format("{} ({}){}", name.substr(0, dot), n, name.substr(dot));
}

// The first owner among the maps of that name that is in the trash.
Result<std::optional<int64_t>> trashed_owner(db::Db& db, std::string_view name) {
  return db.with([&](db::Conn& c) -> Result<std::optional<int64_t>> {
    VT_TRY_ASSIGN(auto ids, db::find_map_by_filename(c, name));
    for (int64_t id : ids) {
      VT_TRY_ASSIGN(auto status, c.query_opt_text("SELECT status FROM maps WHERE id = ?1", id));
      if (status && *status == "trashed") return std::optional<int64_t>(id);
    }
    return std::optional<int64_t>{};
  });
}

void migrate_entry(db::Db& db, const fs::path& former, const fs::path& trash, const std::string& name) {
  auto owner = trashed_owner(db, name);
  if (!owner) {
    log::warn(kTarget, "Papierkorb-Umstellung: {} ausgelassen ({})", name, owner.error().display());
    return;
  }
  std::optional<std::string> target;
  if (name_is_free(db, trash / name, *owner)) target = name;
  for (int n = 2; !target && n <= 999; ++n)
    if (std::string c = numbered(name, n); name_is_free(db, trash / c, *owner)) target = c;
  if (!target) {
    log::warn(kTarget, "Papierkorb-Umstellung: kein freier Name für {}", name);
    return;
  }
  if (Status s = io::move_noreplace(former / name, trash / *target); !s) {
    log::warn(kTarget, "Papierkorb-Umstellung: {} nicht verschoben: {}", name, s.error().display());
    return;
  }
  if (!*owner || *target == name) return;
  Status s = db.with([&](db::Conn& c) {
    return c.run("UPDATE maps SET filename = ?1, updated_at = datetime('now') WHERE id = ?2 AND status = 'trashed'",
                 *target, **owner);
  });
  if (s) {
    log::info(kTarget, "Papierkorb-Umstellung: {} heißt jetzt {}", name, *target);
    return;
  }
  log::warn(kTarget, "Papierkorb-Umstellung: DB für {} nicht angepasst ({})", name, s.error().display());
  if (Status back = io::move_noreplace(trash / *target, former / name); !back)
    log::error(kTarget, "Papierkorb-Umstellung: {} nicht zurückgelegt ({})", *target, back.error().display());
}

// Picture paths as stored, canonical where they resolve.
std::optional<fs::path> resolved(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::canonical(p, ec);
  if (ec) return std::nullopt;
  return c;
}

// The canonical paths of every stored picture (screenshot rows and
// thumbnails of any map) whose file name is one of `names`.
Result<std::set<fs::path>> referenced_picture_files(db::Db& db, const std::set<std::string>& names) {
  std::set<fs::path> out;
  if (names.empty()) return out;
  VT_TRY(db.with([&](db::Conn& c) -> Status {
    VT_TRY_ASSIGN(db::Stmt st, c.prepare("SELECT path FROM screenshots UNION "
                                         "SELECT thumbnail_path FROM maps WHERE thumbnail_path IS NOT NULL"));
    return st.each([&](db::Stmt& s) {
      fs::path p = s.col_text(0);
      if (!names.count(p.filename().string())) return;
      if (auto c = resolved(p)) out.insert(*c);
    });
  }));
  return out;
}

// The entries of a map's own picture folder (none when it has none).
Result<std::vector<fs::path>> own_picture_entries(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code ec;
  if (!fs::exists(folder, ec)) return entries;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  if (ec) return Error::io(ec.value(), folder.string());
  return entries;
}

// The map's own picture folder: what no other map refers to goes.
// `referenced` holds the picture files rows still name.
Status clean_own_pictures(const fs::path& folder, const std::set<fs::path>& referenced) {
  std::error_code ec;
  if (!fs::exists(folder, ec)) return {};
  VT_TRY_ASSIGN(std::vector<fs::path> entries, own_picture_entries(folder));
  bool kept = false;
  for (const auto& e : entries) {
    auto c = resolved(e);
    if (c && referenced.count(*c)) {
      kept = true;
      continue;
    }
    fs::remove_all(e, ec);
    if (ec) return Error::io(ec.value(), e.string());
  }
  if (!kept && !fs::remove(folder, ec) && ec) return Error::io(ec.value(), folder.string());
  return {};
}

// Pictures the map had taken over from other folders inside the picture
// root; never anything outside it.
Status clean_taken_over(const fs::path& pictures, const fs::path& own, const std::vector<fs::path>& paths,
                        const std::set<fs::path>& referenced) {
  std::vector<fs::path> candidates;
  for (const auto& p : paths) {
    auto rel = p.lexically_relative(own);
    bool under_own = !rel.empty() && *rel.begin() != "..";
    if (under_own || !platform::is_regular_file_nofollow(p) || !screenshots::is_inside_folder(p, pictures)) continue;
    candidates.push_back(p);
  }
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  auto root = resolved(pictures);
  for (const auto& p : candidates) {
    auto c = resolved(p);
    if (c && referenced.count(*c)) continue;
    VT_TRY(io::remove_file(p));
    std::error_code ec;
    fs::path parent = p.parent_path();
    if (root && resolved(parent.parent_path()) == root && fs::is_empty(parent, ec) && !ec) {
      fs::remove(parent, ec);
      if (ec) return Error::io(ec.value(), parent.string());
    }
  }
  return {};
}

// Deletions for good in progress: each map and the pictures it referred to,
// which its row no longer tells once it is gone.
constexpr const char* kDeletionNoteKey = "maps.pending_deletion";

// A trashed map on its way out: the files that go to the desktop's Trash
// (its trash file first, then its kept versions' files) and its pictures.
struct Doomed {
  const db::MapRecord* map;
  std::vector<std::optional<fs::path>> files;
  std::vector<fs::path> pictures;
};

Status note_deletion(db::Db& db, const std::vector<Doomed>& doomed) {
  nlohmann::json list = nlohmann::json::array();
  for (const Doomed& d : doomed) {
    nlohmann::json pictures = nlohmann::json::array();
    for (const auto& p : d.pictures) pictures.push_back(p.string());
    list.push_back({{"mapId", d.map->id}, {"pictures", std::move(pictures)}});
  }
  return db.with([&](db::Conn& c) {
    return db::set_setting(c, kDeletionNoteKey, list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  });
}

void clear_deletion_note(db::Db& db) {
  Status s = db.with([&](db::Conn& c) { return db::delete_setting(c, kDeletionNoteKey); });
  if (!s) log::warn(kTarget, "Vermerk des endgültigen Löschens nicht gelöscht: {}", s.error().display());
}

}  // namespace

std::string now_rfc3339(Clock::time_point t) {
  std::time_t secs = Clock::to_time_t(std::chrono::floor<std::chrono::seconds>(t));
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

std::optional<Clock::time_point> parse_rfc3339(std::string_view s) {
  if (s.size() < 19) return std::nullopt;
  auto digits = [&](std::size_t at, std::size_t n, int& out) {
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
      out = out * 10 + (s[i] - '0');
    }
    return true;
  };
  int y, mo, d, h, mi, se;
  if (!digits(0, 4, y) || s[4] != '-' || !digits(5, 2, mo) || s[7] != '-' || !digits(8, 2, d)) return std::nullopt;
  if (s[10] != 'T' && s[10] != 't' && s[10] != ' ') return std::nullopt;
  if (!digits(11, 2, h) || s[13] != ':' || !digits(14, 2, mi) || s[16] != ':' || !digits(17, 2, se)) return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 60) return std::nullopt;
  std::size_t i = 19;
  if (i < s.size() && s[i] == '.') {
    std::size_t start = ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == start) return std::nullopt;
  }
  int offset = 0;
  if (i < s.size() && (s[i] == 'Z' || s[i] == 'z')) {
    ++i;
  } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    int oh, om;
    if (!digits(i + 1, 2, oh) || i + 3 >= s.size() || s[i + 3] != ':' || !digits(i + 4, 2, om) || oh > 23 || om > 59)
      return std::nullopt;
    offset = (s[i] == '+' ? 1 : -1) * (oh * 3600 + om * 60);
    i += 6;
  } else {
    return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = se;
  std::time_t utc = timegm(&tm) - offset;
  return Clock::from_time_t(utc);
}

bool name_is_free(db::Db& db, const fs::path& path, std::optional<int64_t> ignore) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT) return false;
  auto owners = db.with([&](db::Conn& c) { return db::find_map_by_filename(c, path.filename().string()); });
  if (!owners) return false;
  return std::all_of(owners->begin(), owners->end(), [&](int64_t id) { return ignore && id == *ignore; });
}

void migrate_trash_folder(db::Db& db, const fs::path& ugc) {
  fs::path former = ugc / kFormerTrash, trash = ugc / placement::kTrash;
  if (!platform::is_dir_nofollow(former)) return;
  if (!platform::exists_nofollow(trash)) {
    if (Status s = io::move_noreplace(former, trash); s)
      log::info(kTarget, "Papierkorb-Ordner umbenannt: {} → {}", kFormerTrash, placement::kTrash);
    else
      log::warn(kTarget, "Papierkorb-Ordner nicht umbenannt: {}", s.error().display());
    return;
  }
  if (!platform::is_dir_nofollow(trash)) {
    log::warn(kTarget, "{} ist kein Ordner — Umstellung ausgelassen", placement::kTrash);
    return;
  }
  auto entries = platform::list_folder(former);
  if (!entries) {
    log::warn(kTarget, "{} nicht lesbar: {}", kFormerTrash, io::from_platform(entries.error()).display());
    return;
  }
  for (const auto& e : *entries) {
    if (!text::is_valid_utf8(e.name)) continue;  // its name could not be written back faithfully
    migrate_entry(db, former, trash, e.name);
  }
  std::error_code ec;
  if (fs::remove(former, ec)) log::info(kTarget, "Papierkorb-Ordner zusammengeführt, {} entfernt", kFormerTrash);
}

Status move_to_trash(db::Db& db, const fs::path& ugc, int64_t map_id, Clock::time_point now) {
  migrate_trash_folder(db, ugc);
  VT_TRY_ASSIGN(db::MapRecord map, read_map(db, map_id));
  if (map.status == db::MapStatus::Trashed) return {};
  if (map.status == db::MapStatus::Wishlist)
    return Error::user(fmt::format("„{}“ hat keine Datei, die in den Papierkorb könnte.", shown(map)),
                       fmt::format("“{}” has no file that could go to the trash.", shown(map)));
  auto from = platform::join_child(rename::map_folder(ugc, map), map.filename);
  if (!archive::regular_file_at(from))
    return Error::user(fmt::format("„{}“ liegt nicht mehr an ihrem Platz – es wurde nichts verschoben.", map.filename),
                       fmt::format("“{}” is no longer where it was — nothing was moved.", map.filename));
  VT_TRY_ASSIGN(fs::path trash, archive::status_folder_ready(ugc, placement::kTrash));
  VT_TRY_ASSIGN(auto name, db.with([&](db::Conn& c) {
                  return archive::pick_free_name(c, trash, map_id, {map.stem_filename, map.filename});
                }));
  if (!name)
    return Error::user(
        fmt::format("Im Papierkorb liegt schon eine Datei „{}“ – bitte zuerst den Papierkorb leeren.", map.filename),
        fmt::format("The trash already holds a file “{}” — please empty the trash first.", map.filename));
  fs::path to = trash / *name;
  VT_TRY(archive::note_move(db, ugc, map_id, *from, to, archive::MoveRecord::Placed));
  if (Status moved = io::move_noreplace(*from, to); !moved) {
    archive::clear_move_note(db);
    return moved;
  }
  Status written = db.with([&](db::Conn& c) {
    return db::mark_trashed(c, map_id, *name, map.status == db::MapStatus::Archived, now_rfc3339(now));
  });
  archive::clear_move_note(db);
  if (written) return {};
  if (Status back = io::move_noreplace(to, *from); !back)
    log::error(kTarget, "Datei ließ sich nicht zurücklegen: {} → {} ({})", to.string(), from->string(),
               back.error().display());
  return written;
}

namespace {
// Restores a record read after the trash folder was folded.
Status restore_folded(db::Db& db, const fs::path& ugc, const db::MapRecord& map) {
  const int64_t map_id = map.id;
  if (map.status != db::MapStatus::Trashed) return {};
  VT_TRY_ASSIGN(fs::path trash, placement::checked_status_folder(ugc, placement::kTrash));
  auto from = platform::join_child(trash, map.filename);
  if (!archive::regular_file_at(from))
    return Error::user(fmt::format("„{}“ liegt nicht mehr im Papierkorb ({}).", map.filename, placement::kTrash),
                       fmt::format("“{}” is no longer in the trash ({}).", map.filename, placement::kTrash));
  bool to_archive = map.trashed_from == db::MapStatus::Archived;
  fs::path folder = ugc;
  if (to_archive) {
    VT_TRY_ASSIGN(folder, archive::status_folder_ready(ugc, placement::kArchive));
  }
  VT_TRY_ASSIGN(auto name, db.with([&](db::Conn& c) {
                  return to_archive ? archive::pick_free_name(c, folder, map_id, {map.stem_filename, map.filename})
                                    : archive::pick_free_name(c, folder, map_id,
                                                              {map.pubg_filename, map.stem_filename, map.filename});
                }));
  if (!name) return archive::conflict_error(map.filename);
  return archive::move_with_status(db, ugc, map_id, *from, folder / *name, *name,
                                   to_archive ? db::MapStatus::Archived : db::MapStatus::Installed, kTarget);
}
}  // namespace

Status restore(db::Db& db, const fs::path& ugc, int64_t map_id) {
  migrate_trash_folder(db, ugc);
  VT_TRY_ASSIGN(db::MapRecord map, read_map(db, map_id));
  return restore_folded(db, ugc, map);
}

Status restore(db::Db& db, const fs::path& ugc, const db::MapRecord& map) {
  migrate_trash_folder(db, ugc);
  return restore_folded(db, ugc, map);
}

namespace {

// What deleting a trashed map for good will send away, checked before
// anything goes.
Result<Doomed> doomed(db::Db& db, const fs::path& ugc, const db::MapRecord& map) {
  if (map.status != db::MapStatus::Trashed)
    return Error::user(fmt::format("„{}“ liegt nicht im Papierkorb.", shown(map)),
                       fmt::format("“{}” is not in the trash.", shown(map)));
  VT_TRY_ASSIGN(fs::path trash, placement::checked_status_folder(ugc, placement::kTrash));
  VT_TRY_ASSIGN(fs::path archive, placement::checked_status_folder(ugc, placement::kArchive));
  Doomed d{&map, {platform::join_child(trash, map.filename)}, {}};
  VT_TRY_ASSIGN(auto versions, db.with([&](db::Conn& c) { return db::versions_of_map(c, map.id); }));
  for (const auto& v : versions)
    if (v.stored_filename && !v.is_current) d.files.push_back(platform::join_child(archive, *v.stored_filename));
  if (!archive::regular_file_at(d.files.front()))
    log::warn(kTarget, "Endgültig löschen: Datei fehlt schon: {}", (trash / map.filename).string());
  VT_TRY(db.with([&](db::Conn& c) -> Status {
    VT_TRY_ASSIGN(auto shots, db::list_screenshots_of_map(c, map.id));
    for (const auto& s : shots) d.pictures.emplace_back(s.path);
    VT_TRY_ASSIGN(auto thumb, c.query_opt_text("SELECT thumbnail_path FROM maps WHERE id = ?1", map.id));
    if (thumb) d.pictures.emplace_back(*thumb);
    return {};
  }));
  return d;
}

// The map's files go to the desktop's Trash. `sent` tells whether any went,
// also when a later one failed.
Status send_files_away(const Doomed& d, bool& sent) {
  sent = false;
  for (const auto& f : d.files) {
    if (!archive::regular_file_at(f)) continue;
    if (Status s = io::move_to_trash(*f); !s) {
      std::string reason = s.error().display();
      std::string file = f->filename().string();
      return Error::user(fmt::format("„{}“ ließ sich nicht in den Papierkorb legen ({}).", file, reason),
                         fmt::format("“{}” could not be moved to the Trash ({}).", file, reason));
    }
    sent = true;
  }
  return {};
}

// The rows of maps whose files are gone, in one transaction: a crash leaves
// all of them or none, and the note of the deletion lets the next rescan
// finish what is left.
Status delete_rows(db::Db& db, const std::vector<int64_t>& ids) {
  if (ids.empty()) return {};
  return db.with([&](db::Conn& c) -> Status {
    VT_TRY_ASSIGN(auto tx, c.begin());
    for (int64_t id : ids) VT_TRY(c.run("DELETE FROM maps WHERE id = ?1", id));
    return tx.commit();
  });
}

// The last step, once the rows are gone: the maps' pictures that no other
// map refers to, with one read of the pictures the rows still name for all
// of them. Nothing here fails the deletion.
void clean_pictures(db::Db& db, const fs::path& pictures, const std::vector<int64_t>& map_ids,
                    const std::vector<std::vector<fs::path>>& picture_paths) {
  constexpr const char* kPictures = "quorvik_lib::screenshots";
  std::set<std::string> names;
  for (std::size_t i = 0; i < map_ids.size(); ++i) {
    for (const auto& e : own_picture_entries(pictures / std::to_string(map_ids[i])).value_or(std::vector<fs::path>{}))
      names.insert(e.filename().string());
    for (const auto& p : picture_paths[i]) names.insert(p.filename().string());
  }
  auto referenced = referenced_picture_files(db, names);
  if (!referenced) {
    log::warn(kPictures, "Bilder der gelöschten Maps nicht entfernt: {}", referenced.error().display());
    return;
  }
  for (std::size_t i = 0; i < map_ids.size(); ++i) {
    const fs::path own = pictures / std::to_string(map_ids[i]);
    if (Status s = clean_own_pictures(own, *referenced); !s)
      log::warn(kPictures, "Bildordner der Map {} nicht vollstaendig entfernt: {}", map_ids[i], s.error().display());
    if (Status s = clean_taken_over(pictures, own, picture_paths[i], *referenced); !s)
      log::warn(kPictures, "Uebernommene Bilder der Map {} nicht entfernt: {}", map_ids[i], s.error().display());
  }
}

}  // namespace

Status delete_permanently(db::Db& db, const fs::path& ugc, const fs::path& pictures, const db::MapRecord& map) {
  VT_TRY_ASSIGN(Doomed d, doomed(db, ugc, map));
  // Noted before the first file goes: should the program end between a file
  // going to the desktop's Trash and the row's deletion, the next rescan
  // finishes the deletion rather than keep a row whose file is gone.
  VT_TRY(note_deletion(db, {d}));
  bool sent = false;
  if (Status s = send_files_away(d, sent); !s) {
    if (!sent) clear_deletion_note(db);  // nothing changed: nothing to finish
    return s;
  }
  VT_TRY(delete_rows(db, {map.id}));
  // The row is gone: from here on nothing fails the deletion.
  clean_pictures(db, pictures, {map.id}, {d.pictures});
  clear_deletion_note(db);
  return {};
}

void finish_interrupted_deletion(db::Db& db, const fs::path& ugc, const fs::path& pictures) {
  auto stored = db.with([&](db::Conn& c) { return db::get_setting(c, kDeletionNoteKey); });
  if (!stored || !*stored) return;
  const nlohmann::json list = nlohmann::json::parse(**stored, nullptr, false);
  if (!list.is_array()) return clear_deletion_note(db);
  std::vector<int64_t> gone;
  std::vector<std::vector<fs::path>> gone_pictures;
  std::vector<db::MapRecord> cut_off;
  for (const auto& e : list) {
    if (!e.is_object() || !e.contains("mapId") || !e.contains("pictures")) continue;
    const nlohmann::json& id = e.at("mapId");
    const nlohmann::json& shots = e.at("pictures");
    if (!id.is_number_integer() || !shots.is_array()) continue;
    auto map = db::get_map(db, id.get<int64_t>());
    if (!map) {
      log::warn(kTarget, "Abgebrochenes endgültiges Löschen von Map {} nicht geprüft: {}", id.get<int64_t>(),
                map.error().display());
      return;  // the note stays for the next rescan
    }
    if (!*map) {
      // Only the pictures were left to clean.
      gone.push_back(id.get<int64_t>());
      auto& paths = gone_pictures.emplace_back();
      for (const auto& p : shots)
        if (p.is_string()) paths.emplace_back(p.get<std::string>());
    } else if ((*map)->status == db::MapStatus::Trashed &&
               !archive::regular_file_at(platform::join_child(ugc / placement::kTrash, (*map)->filename))) {
      // Its file went to the desktop's Trash: the rest goes as the command would have sent it.
      log::warn(kTarget, "Abgebrochenes endgültiges Löschen von „{}“ wird beendet", shown(**map));
      cut_off.push_back(**map);
    }
  }
  clean_pictures(db, pictures, gone, gone_pictures);
  if (cut_off.empty()) return clear_deletion_note(db);
  std::vector<const db::MapRecord*> maps;
  for (const auto& m : cut_off) maps.push_back(&m);
  // Notes these maps anew and clears the note once they are gone.
  DeleteOutcome out = delete_many(db, ugc, pictures, maps);
  for (const auto& problem : out.problems) log::warn(kTarget, "Endgültiges Löschen nicht beendet: {}", problem);
}

Status delete_permanently(db::Db& db, const fs::path& ugc, const fs::path& pictures, int64_t map_id) {
  migrate_trash_folder(db, ugc);
  VT_TRY_ASSIGN(db::MapRecord map, read_map(db, map_id));
  return delete_permanently(db, ugc, pictures, map);
}

DeleteOutcome delete_many(db::Db& db, const fs::path& ugc, const fs::path& pictures,
                          const std::vector<const db::MapRecord*>& maps) {
  DeleteOutcome out;
  auto keep = [&](const db::MapRecord& m, const Error& e) {
    out.problems.push_back(fmt::format("{}: {}", shown(m), error::user_message(e)));
    out.kept_files.push_back(text::to_lower(m.filename));
  };
  std::vector<Doomed> due;
  for (const db::MapRecord* m : maps) {
    auto d = doomed(db, ugc, *m);
    if (!d) {
      keep(*m, d.error());
      continue;
    }
    due.push_back(std::move(d).value());
  }
  if (due.empty()) return out;
  // Noted before the first file goes, as for one map (delete_permanently).
  if (Status s = note_deletion(db, due); !s) {
    for (const Doomed& d : due) keep(*d.map, s.error());
    return out;
  }
  // Every map's files first, then the rows of all whose files went, then
  // their pictures: deleting the rows one transaction each cost a commit
  // per map.
  std::vector<int64_t> gone;
  std::vector<std::vector<fs::path>> picture_paths;
  std::vector<Doomed> cut_off;  // some files went, then one failed: the rescan finishes them
  for (Doomed& d : due) {
    bool sent = false;
    if (Status s = send_files_away(d, sent); !s) {
      keep(*d.map, s.error());
      if (sent) cut_off.push_back(d);
      continue;
    }
    gone.push_back(d.map->id);
    picture_paths.push_back(std::move(d.pictures));
  }
  if (Status s = delete_rows(db, gone); !s) {
    for (const db::MapRecord* m : maps)
      if (std::find(gone.begin(), gone.end(), m->id) != gone.end()) keep(*m, s.error());
    return out;  // the note stays: the rescan deletes the rows
  }
  out.deleted = gone.size();
  clean_pictures(db, pictures, gone, picture_paths);
  if (cut_off.empty())
    clear_deletion_note(db);
  else if (Status s = note_deletion(db, cut_off); !s)
    log::warn(kTarget, "Vermerk des endgültigen Löschens nicht geschrieben: {}", s.error().display());
  return out;
}

Result<DeleteOutcome> empty_trash(db::Db& db, const fs::path& ugc, const fs::path& pictures) {
  VT_TRY_ASSIGN(fs::path trash, placement::checked_status_folder(ugc, placement::kTrash));
  migrate_trash_folder(db, ugc);
  // One read of the library for the whole command: the maps that fail stay
  // in the trash, all others are gone, so no second read is needed.
  VT_TRY_ASSIGN(auto maps, db::list_maps(db));
  std::vector<const db::MapRecord*> trashed;
  for (const auto& m : maps)
    if (m.status == db::MapStatus::Trashed) trashed.push_back(&m);
  DeleteOutcome out = delete_many(db, ugc, pictures, trashed);

  auto entries = platform::list_folder(trash);
  if (!entries) return out;
  std::set<std::string> kept(out.kept_files.begin(), out.kept_files.end());
  for (const auto& e : *entries) {
    fs::path p = trash / e.name;
    std::size_t dot = e.name.rfind('.');
    bool pugc = dot != std::string::npos && dot != 0 && text::to_lower(e.name.substr(dot)) == ".pugc";
    if (!pugc || !platform::is_regular_file_nofollow(p) || !text::is_valid_utf8(e.name)) continue;
    std::string lower = text::to_lower(e.name);
    if (kept.count(lower)) continue;
    if (Status s = io::move_to_trash(p); !s)
      out.problems.push_back(fmt::format("{}: {}", lower, error::user_message(s.error())));
  }
  return out;
}

void auto_purge(db::Db& db, const fs::path& ugc, const fs::path& pictures, Clock::time_point now) {
  auto setting = db.with([](db::Conn& c) { return db::get_setting(c, kAutoPurgeKey); });
  if (!setting) {
    log::warn("quorvik_lib", "Papierkorb automatisch leeren fehlgeschlagen: {}", setting.error().display());
    return;
  }
  if (!*setting || **setting != "1") return;
  auto maps = db::list_maps(db);
  if (!maps) {
    log::warn("quorvik_lib", "Papierkorb automatisch leeren fehlgeschlagen: {}", maps.error().display());
    return;
  }
  const Clock::time_point cut = now - kPurgeAge;
  std::vector<const db::MapRecord*> old;
  for (const auto& m : *maps) {
    if (m.status != db::MapStatus::Trashed || !m.trashed_at()) continue;
    auto at = parse_rfc3339(*m.trashed_at());
    if (at && *at <= cut) old.push_back(&m);
  }
  DeleteOutcome out = delete_many(db, ugc, pictures, old);
  if (out.deleted > 0 || !out.problems.empty())
    // The problems as a list: brackets, each text quoted ("[]" when none).
    log::info("quorvik_lib", "Papierkorb automatisch geleert: {} Maps, Probleme: {}", out.deleted, out.problems);
}

}  // namespace vantrel::trash
