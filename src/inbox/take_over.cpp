/*
 * Carries a checked inbox file into the library and records it in the catalog. take_over_file
 * first prepares tags, link, texts and download origin, then follows one of two paths. A new map
 * is moved first and its rows are written after, with the move undone if the write fails; a new
 * version is handed to versions::activate_version together with a callback for the shared writes.
 * Both paths check the source with check_inbox_path and give back the map's id, which the closing
 * steps for collections and the info file use.
 */
#include "inbox/take_over.hpp"

#include <cerrno>

#include <fmt/format.h>

#include "core/io.hpp"
#include "core/logging.hpp"
#include "db/collection_links.hpp"
#include "db/db.hpp"
#include "db/filename_ops.hpp"
#include "db/map_writes.hpp"
#include "db/playlists.hpp"
#include "db/versions.hpp"
#include "inbox/info_files.hpp"
#include "inbox/source.hpp"
#include "library/hash.hpp"
#include "library/scan.hpp"
#include "maps/rename.hpp"
#include "maps/version_files.hpp"
#include "naming/file_name.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace vantrel::inbox {
namespace fs = std::filesystem;
namespace {

constexpr const char* kTarget = "quorvik_lib::inbox";

// Makes a field of blanks the same as an absent one, so callers need only one test.
std::optional<std::string> trimmed(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  std::string_view t = text::trim(*s);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

// A path in a message: a caller may send megabytes, so only its start.
std::string shown(const fs::path& p) { return text::to_valid_utf8(error::shortened(p.string())); }

// The last component as text; none when it is not valid UTF-8.
std::optional<std::string> original_name(const fs::path& p) {
  std::string name = p.filename().string();
  if (name.empty() || !text::is_valid_utf8(name)) return std::nullopt;
  return name;
}

// What both paths write beside the file: checked and trimmed before anything
// is touched.
struct CommonFields {
  // Already normalised by take_over_file; write_common adds them one by one.
  std::vector<std::string> tags;
  // Nothing when the file carries no usable address; write_common then skips the download source.
  std::optional<source::DownloadOrigin> origin;
  std::optional<std::string> source_url;
  std::optional<std::string> summary;
  std::optional<std::string> description;
};

// Runs before either path touches the file, so a refused source link ends the take-over with the
// file still in its place.
Result<CommonFields> common_fields(const TakeOverRequest& rq, std::vector<std::string> tags) {
  CommonFields f;
  f.tags = std::move(tags);
  f.origin = source::read_zone_identifier(rq.source_path);
  if (rq.source_url) {
    VT_TRY_ASSIGN(f.source_url, source::validate_source_link(*rq.source_url));
  }
  f.summary = trimmed(rq.summary);
  f.description = trimmed(rq.description);
  return f;
}

// The playlist step: a playlist that refuses the map, or that was deleted
// while the dialog was open, is passed over with a log line. The map is in
// the library by now; a playlist must not undo that.
Status add_to_chosen_playlist(db::Conn& c, int64_t map_id, int64_t playlist_id) {
  VT_TRY_ASSIGN(bool exists, c.exists("SELECT 1 FROM playlists WHERE id = ?1", playlist_id));
  if (!exists) {
    log::warn(kTarget, "Nicht in die Playlist gelegt: Playlist {} gibt es nicht mehr", playlist_id);
    return {};
  }
  Status added = db::add_to_playlist(c, playlist_id, {map_id});
  if (!added) {
    // Only a user error counts as a refusal by the playlist. Any other kind goes back to the
    // caller, whose transaction then ends without a commit.
    if (added.error().kind() != ErrorKind::User) return added;
    log::info(kTarget, "Nicht in die Playlist gelegt: {}", added.error().text());
  }
  return {};
}

// The source fields, tags, download origin and playlist, inside the caller's
// transaction.
Status write_common(db::Conn& c, int64_t map_id, const TakeOverRequest& rq, const CommonFields& f) {
  VT_TRY(db::set_source_info(c, map_id, f.source_url, f.summary, f.description));
  for (const auto& tag : f.tags) VT_TRY(db::add_tag(c, {map_id}, tag));
  if (f.origin)
    VT_TRY(db::set_download_source(
        c, map_id, db::DownloadSource{f.origin->download_host, f.origin->download_url, f.origin->showroom_id}));
  if (rq.playlist_id) VT_TRY(add_to_chosen_playlist(c, map_id, *rq.playlist_id));
  return {};
}

// For a move across file systems whose copy did not read back the same; see move_file.
Error diff_error(const fs::path& from) {
  return Error::user(fmt::format("Kopie von {} weicht vom Original ab — nichts verschoben", shown(from)),
                     fmt::format("Copy of {} differs from the original — nothing moved", shown(from)));
}

// Tells an occupied target apart from other I/O errors, so that the user gets the message about
// the name.
bool is_taken(const Error& e) { return e.kind() == ErrorKind::Io && e.io_kind() == IoKind::AlreadyExists; }

// The order matters: everything that can be refused without touching the file comes first, then
// the move, then the rows. Once the move has succeeded, a failed catalog write has to send the
// file back.
Result<int64_t> take_over_new_map(db::Db& db, const TakeOverRequest& rq, const fs::path& ugc,
                                  const std::vector<InboxFolder>& folders, const CommonFields& f) {
  std::optional<std::string> category;
  if (auto mode = trimmed(rq.game_mode)) {
    VT_TRY_ASSIGN(std::string name, db.with([&](db::Conn& c) { return db::resolve_category_name(c, *mode); }));
    category = std::move(name);
  }
  // Taken from the source path, since the file bears the target name after the move.
  std::optional<std::string> original = original_name(rq.source_path);
  // The row is later written by an upsert on the file name, so an entry already under that name
  // has to stop the take-over here, before the file moves.
  VT_TRY_ASSIGN(auto owners, db.with([&](db::Conn& c) { return db::find_map_by_filename(c, rq.target_filename); }));
  if (!owners.empty())
    return Error::user(
        fmt::format("In der Library gibt es schon einen Eintrag „{}“. Anderen Namen waehlen — oder die Datei als neue "
                    "Version dieser Map uebernehmen.",
                    rq.target_filename),
        fmt::format("The library already has an entry “{}”. Choose a different name — or import the file as a new "
                    "version of this map.",
                    rq.target_filename));

  VT_TRY_ASSIGN(MovedFile moved, move_into_ugc(rq.source_path, ugc, folders, rq.target_filename));
  versions::FileFacts facts = versions::file_facts(moved.to);
  std::optional<std::string> hash;
  // A failed hash does not stop a new map: its rows are written without one. take_over_version, in
  // contrast, refuses the file.
  if (auto h = hash::hash_file(moved.to))
    hash = std::move(h).value();
  else
    log::warn(kTarget, "Prüfsumme für {} fehlgeschlagen: {}", moved.to.string(), h.error().display());
  versions::Label label =
      new_map_version_label(original.value_or(rq.target_filename), rq.version_label, rq.version_prefilled, facts.mtime_ms);

  // The rows of the new map in one transaction: a failure leaves none of
  // them, and the file goes back to the inbox so that the user can try again.
  auto written = db.with([&](db::Conn& c) -> Result<int64_t> {
    VT_TRY_ASSIGN(db::Tx tx, c.begin());
    VT_TRY_ASSIGN(int64_t id, db::upsert_map_by_filename(c, rq.target_filename, rq.display_name, category,
                                                         rq.creator, rq.version, facts.size));
    VT_TRY(db::set_file_stats(c, id, db::FileStats{facts.size, facts.mtime_ms, hash, original}));
    if (category) VT_TRY(db::set_category(c, {id}, db::CategoryChoice::set(*category)));
    VT_TRY(db::set_map_status(c, id, "installed"));
    // Gets the same size, time, hash and original name as the file stats above, so that the map's
    // row and its current version describe the same file.
    VT_TRY(db::sync_current_version(
        c, id, db::CurrentFileInfo{facts.size, facts.mtime_ms, label.first, hash, original, label.second}));
    // Inside the transaction, so a tag or origin that cannot be written also undoes the map's row.
    VT_TRY(write_common(c, id, rq, f));
    VT_TRY(tx.commit());
    return id;
  });
  if (written) return written;
  // This move does not replace either: if another file has taken the old name in the inbox
  // meanwhile, it fails and the map stays in the UGC folder. The error returned then carries the
  // first failure along with the path where the file now lies.
  if (Status back = move_file(moved.to, moved.from); !back) {
    log::error(kTarget, "Zurückbewegen der neuen Datei {} fehlgeschlagen: {}", moved.to.string(),
               back.error().display());
    return versions::new_file_left_error(written.error(), moved.to, std::nullopt);
  }
  return written;
}

// Moves nothing itself: it checks, hashes and describes the file, and leaves the switch to
// versions::activate_version. An error from there is returned as it is, without a move back at
// this level.
Result<int64_t> take_over_version(db::Db& db, const TakeOverRequest& rq, const fs::path& ugc,
                                  const std::vector<InboxFolder>& folders, const CommonFields& f) {
  // Requires `version_of` to be set; take_over_file chooses this path only then.
  const int64_t map_id = *rq.version_of;
  VT_TRY_ASSIGN(fs::path real, check_inbox_path(rq.source_path, folders));
  // Hashed at its inbox place, so an unreadable file is refused before the switch begins.
  auto hash = hash::hash_file(real);
  if (!hash)
    return Error::user(fmt::format("Datei nicht lesbar: {} ({})", shown(real), hash.error().display()),
                       fmt::format("File not readable: {} ({})", shown(real), hash.error().display()));
  versions::FileFacts facts = versions::file_facts(real);
  std::optional<std::string> original = original_name(real);

  versions::IncomingVersion in;
  // A label given here counts as manual, whatever `version_prefilled` says; only
  // new_map_version_label looks at that flag.
  if (auto given = trimmed(rq.version_label)) {
    in.version_label = *given;
    in.label_source = db::LabelSource::Manual;
  } else {
    // An original name that is not valid UTF-8 goes in as an empty one, which leaves the file's
    // date and today's label to derive from.
    versions::Label label =
        versions::label_from_file_name(original.value_or(""), facts.mtime_ms, versions::today_label());
    in.version_label = std::move(label.first);
    in.label_source = label.second;
  }
  in.path = real;
  in.file_hash = std::move(hash).value();
  in.original_filename = original;
  in.delete_previous = rq.old_version == OldVersionAction::Delete;
  // Captures `rq`, `f` and `map_id` by reference, so the callback must not be kept beyond this
  // call.
  in.with_switch = [&](db::Conn& c) { return write_common(c, map_id, rq, f); };
  VT_TRY(versions::activate_version(db, ugc, map_id, std::move(in)));
  return map_id;
}

// The collection item given, when its hashes match the map; then the
// following playlists and every item still unlinked. Trouble is only logged.
void link_collections(db::Db& db, int64_t map_id, std::optional<int64_t> item_id, bool new_map) {
  Status linked = db.with([&](db::Conn& c) -> Status {
    VT_TRY_ASSIGN(db::Tx tx, c.begin());
    if (item_id) {
      VT_TRY_ASSIGN(bool matched, db::link_item_to_map(c, *item_id, map_id, new_map));
      // Returning here leaves the transaction uncommitted and also skips the linking by hash
      // below. The error ends up in the log line, not with the user.
      if (!matched)
        return Error::user("Diese Datei passt nicht zur Map aus der Sammlung.",
                           "This file does not match the map from the collection.");
      VT_TRY(db::refill_collection_playlists(c));
    }
    VT_TRY(db::link_collection_items_by_hash(c));
    return tx.commit();
  });
  if (!linked) log::warn(kTarget, "Sammlung nicht verknüpft: {}", linked.error().display());
}

}  // namespace

// The folder test is made twice, on the path as written and on the resolved one, because a link
// can satisfy one and not the other. Callers go on with the resolved path.
Result<fs::path> check_inbox_path(const fs::path& path, const std::vector<InboxFolder>& folders) {
  const std::string given = shown(path);
  if (!scanner::has_map_extension(path.filename().string()))
    return Error::user("Nur .pugc-Dateien können übernommen werden: " + given,
                       "Only .pugc files can be imported: " + given);
  // Shared by both folder tests, so that they refuse with the same words.
  auto not_direct = [&] {
    return Error::user("Datei liegt nicht direkt in PUGC-Inbox oder Downloads: " + given,
                       "File is not directly in PUGC-Inbox or Downloads: " + given);
  };
  if (!is_inbox_folder_as_written(path.parent_path(), folders)) return not_direct();
  std::error_code ec;
  // Resolves links and ".." and fails when the file does not exist.
  fs::path real = fs::canonical(path, ec);
  if (ec)
    return Error::user(fmt::format("Inbox-Datei nicht gefunden: {} ({})", given, ec.message()),
                       fmt::format("Inbox file not found: {} ({})", given, ec.message()));
  // Only a regular file is taken: a folder named like a map would move whole.
  if (!scanner::has_map_extension(real.filename().string()) || !platform::is_regular_file_nofollow(real))
    return versions::not_a_map_file_error(path);
  // A link in Downloads that points to "/data/a.pugc" passes the first folder test, but its
  // resolved parent is "/data", so it is refused unless that is an inbox folder too.
  if (!is_inbox_folder_resolved(real.parent_path(), folders)) return not_direct();
  return real;
}

Status move_file(const fs::path& from, const fs::path& to) {
  // Wants a folder and a name: a bare "a.pugc" has no parent path, and "/ugc/" has no file name.
  if (!to.has_parent_path() || !to.has_filename()) return Error::config("Invalid target: " + to.string());
  Status moved = io::move_noreplace(from, to);
  // EIO alone also stands for plain disk errors; only together with the file layer's message
  // prefix does it mean that the copy differed.
  if (!moved && moved.error().kind() == ErrorKind::Io && moved.error().os_code() == EIO &&
      moved.error().text().starts_with(platform::kCopyDiffers))
    return diff_error(from);
  return moved;
}

// The name is checked before the source, and the UGC folder is created only after both have
// passed. The archive and letter-case tests come before the move because the move itself refuses
// only an existing target.
Result<MovedFile> move_into_ugc(const fs::path& source, const fs::path& ugc, const std::vector<InboxFolder>& folders,
                                std::string_view target_name) {
  VT_TRY(versions::check_new_file_name(target_name));
  VT_TRY_ASSIGN(fs::path from, check_inbox_path(source, folders));
  std::error_code ec;
  fs::create_directories(ugc, ec);
  if (ec) return Error::io(ec.value(), "create " + ugc.string());
  if (auto archived = rename::archived_name_taken(ugc, target_name))
    return Error::user(fmt::format("„{}“ liegt im Archiv (_Archive). Bitte einen anderen Namen wählen.", *archived),
                       fmt::format("“{}” is in the archive (_Archive). Please choose a different name.", *archived));
  // The game reads the folder through a layer that ignores letter case.
  VT_TRY_ASSIGN(auto clash, io::find_case_insensitive(ugc, target_name));
  // With "Erangel.pugc" in the folder, the target "erangel.pugc" is refused here, although a
  // case-sensitive file system would hold both.
  if (clash) return versions::target_taken_error(target_name);
  VT_TRY_ASSIGN(fs::path to, io::child_path(ugc, target_name));
  if (Status moved = move_file(from, to); !moved) {
    // A file can still appear under the name after the lookup above. The move then fails without
    // replacing it, and the user sees the same message as for a clash found earlier.
    if (is_taken(moved.error())) return versions::target_taken_error(target_name);
    return moved.error();
  }
  // A link swapped in for the file after it was checked moved as a link (and
  // would be catalogued under the hash of whatever it points at): it goes
  // back, and the take-over is refused.
  if (!platform::is_regular_file_nofollow(to)) {
    // If the way back fails this is only logged; the take-over is refused in both cases.
    if (Status back = move_file(to, from); !back)
      log::error(kTarget, "Zurückbewegen von {} fehlgeschlagen: {}", to.string(), back.error().display());
    return versions::not_a_map_file_error(source);
  }
  log::info(kTarget, "Processed inbox file {} → UGC {}", from.string(), target_name);
  // `from` is the resolved source, which take_over_new_map needs to put the file back.
  return MovedFile{from, to};
}

versions::Label new_map_version_label(std::string_view file_name, const std::optional<std::string>& label,
                                      bool prefilled, std::optional<int64_t> file_mtime) {
  if (auto given = trimmed(label)) {
    auto from_name = naming::parse_file_name_builtin(file_name).version;
    // `prefilled` settles it alone, even when the name yields no version. Otherwise the trimmed
    // texts are compared: for a name whose version parses as "1.2", a given " 1.2 " counts as
    // coming from the file name and "1.3" as manual.
    bool filename = prefilled || (from_name && *from_name == *given);
    return {*given, filename ? db::LabelSource::Filename : db::LabelSource::Manual};
  }
  return versions::label_from_file_name(file_name, file_mtime, versions::today_label());
}

// An error is returned only up to the end of the chosen path. After that the map holds the file,
// so the remaining steps cannot turn the result into a failure.
Result<int64_t> take_over_file(db::Db& db, const TakeOverRequest& rq, const fs::path& ugc,
                               const std::vector<InboxFolder>& folders) {
  // Comes first, so tags that are refused stop the take-over before the file is even looked at.
  VT_TRY_ASSIGN(auto tags, db::normalize_tag_list(rq.tags));
  VT_TRY_ASSIGN(CommonFields f, common_fields(rq, std::move(tags)));
  VT_TRY_ASSIGN(int64_t map_id, rq.version_of ? take_over_version(db, rq, ugc, folders, f)
                                              : take_over_new_map(db, rq, ugc, folders, f));
  link_collections(db, map_id, rq.collection_item_id, !rq.version_of);
  // Last on purpose: after a refused take-over the info file is still there for the next try.
  if (rq.info_path) {
    if (Status s = delete_info_file(*rq.info_path, folders); !s)
      log::warn(kTarget, "Info-Datei nicht gelöscht: {}", s.error().display());
  }
  return map_id;
}

}  // namespace vantrel::inbox
