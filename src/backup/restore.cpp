/*
 * Turns a backup archive into a staging folder that the next start can put in place. check_pass
 * reads the archive and collects in Accepted the indexes and names it let through; stage then
 * opens those entries a second time, writes them below the staging folder, adapts and migrates the
 * catalog there, and places the map files. The order matters: READY is written last, so a failure
 * before it leaves nothing that counts as ready. check_backup ends after the first pass, while
 * restore runs both on one open archive, so the indexes stay valid.
 */
#include "backup/restore.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <ctime>
#include <set>
#include <system_error>
#include <unordered_set>

#include "backup/backup_reader.hpp"
#include "backup/restore_catalog.hpp"
#include "backup/staging.hpp"
#include "backup/ui_state.hpp"
#include "core/io.hpp"
#include "core/language.hpp"
#include "db/db.hpp"
#include "naming/file_name_check.hpp"
#include "platform/files.hpp"
#include "platform/output_file.hpp"
#include "platform/text.hpp"

namespace vantrel::backup {

namespace fs = std::filesystem;

namespace {

// What the check pass accepted, by entry index.
struct Accepted {
  BackupInfo info;
  // Empty until the catalog entry is met; check_pass refuses the archive if it still is at the
  // end, so stage may dereference it.
  std::optional<std::size_t> catalog;
  std::vector<std::pair<std::size_t, std::string>> pictures;  // index, picture name
  std::vector<MapEntry> maps;
  std::optional<std::string> snapshot;  // the backup's ui.json, sanitised
};

// Opens entry `i`, hands it to `body`, closes it.
template <class F>
auto with_entry(const BackupArchive& archive, std::size_t i, F&& body) -> decltype(body(nullptr)) {
  ::zip_file* f = archive.open_entry(i);
  if (f == nullptr) return not_a_backup();
  // A failed body comes back as a value in out, so the entry is closed on that path too.
  auto out = body(f);
  zip_fclose(f);
  return out;
}

// The map path after "maps/": a file name, or a status folder and one.
Result<MapEntry> map_entry(std::size_t index, std::string_view rest) {
  MapEntry m;
  m.index = index;
  const auto slash = rest.find('/');
  if (slash != std::string_view::npos) {
    m.sub = std::string(rest.substr(0, slash));
    // A folder must be one of the three status folders: "_Archive/a.pugc" gives sub "_Archive" and
    // file "a.pugc", while plain "a.pugc" leaves sub empty.
    if (m.sub != kStatusFolders[0] && m.sub != kStatusFolders[1] && m.sub != kStatusFolders[2])
      return backup_foreign_files();
    // Only the first slash splits; a further one stays in the file name and goes through the name
    // checks with it.
    rest.remove_prefix(slash + 1);
  }
  m.file = std::string(rest);
  if (!is_safe_name(m.file) || !naming::validate_file_name(m.file)) return backup_foreign_files();
  return m;
}

// Every entry read through its limit; nothing written.
Result<Accepted> check_pass(const BackupArchive& archive, const BackupLimits& limits) {
  Accepted a;
  VT_TRY_ASSIGN(a.info, read_info(archive, limits.max_info_bytes));
  std::unordered_set<std::string> seen;
  std::string lowered, bytes;
  uint64_t pictures_total = 0, maps_total = 0;
  const auto& entries = archive.entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    ::zip_file* f = archive.open_entry(i);
    if (f == nullptr) return not_a_backup();
    // Closes the entry at the end of each round and on the early returns, including those inside
    // VT_TRY.
    struct Close {
      ::zip_file* f;
      ~Close() { zip_fclose(f); }
    } close{f};
    if (e.is_link() || e.is_folder()) return backup_foreign_files();
    // Names are read raw: one that is not UTF-8 is no name of ours.
    if (!text::is_valid_utf8(e.name)) return backup_foreign_files();
    text::to_lower_into(e.name, lowered);
    // Names are compared in lower case, so "maps/A.pugc" and "maps/a.pugc" count as duplicates;
    // the branches below use the name with its own case.
    if (!seen.insert(lowered).second) return backup_foreign_files();
    const std::string_view name = e.name;
    if (name == kUiEntry) {
      VT_TRY(read_entry_limited(f, limits.max_ui_bytes, bytes));
      // State that is not UTF-8 is dropped and the backup still passes, since a restore can do
      // without it.
      if (text::is_valid_utf8(bytes)) a.snapshot = sanitize_ui_state(bytes);
    } else if (name == kCatalogEntry) {
      // Without a target path the entry is read against its limit but not written; stage copies it
      // later by the index kept here.
      VT_TRY(copy_entry_limited(f, std::nullopt, limits.max_catalog_bytes));
      a.catalog = i;
    } else if (name == kInfoEntry) {
      // read above
    } else if (name.size() < 5) {
      return backup_foreign_files();
    } else if (name.starts_with(kDataPrefix)) {
      const std::string_view picture = name.substr(kDataPrefix.size());
      if (!is_picture_path(split_path(picture))) return backup_foreign_files();
      VT_TRY(read_entry_limited(f, limits.max_picture_bytes, bytes));
      // The picture type is judged from the bytes, not from the name.
      if (!picture_extension(bytes)) return backup_foreign_files();
      // Subtracting keeps the sum from overflowing, and it cannot wrap because pictures_total
      // never passes the limit. With a limit of 100 and 70 used, 30 more bytes pass and 31 are
      // refused.
      if (bytes.size() > limits.max_pictures_total - pictures_total) return backup_too_large();
      pictures_total += bytes.size();
      a.pictures.emplace_back(i, std::string(picture));
    } else if (name.starts_with(kMapsPrefix)) {
      VT_TRY_ASSIGN(MapEntry m, map_entry(i, name.substr(kMapsPrefix.size())));
      // Each map gets what is left of the common budget as its own limit: with 100 allowed and 60
      // used, the next may have 40.
      VT_TRY_ASSIGN(CopiedEntry copied, copy_entry_limited(f, std::nullopt, limits.max_maps_total - maps_total));
      maps_total += copied.bytes;
      a.maps.push_back(std::move(m));
    } else {
      return backup_foreign_files();
    }
  }
  if (!a.catalog) return not_a_backup();
  return a;
}

// Created (or emptied), written and fsynced.
Status write_durable(const fs::path& path, std::string_view bytes) {
  VT_TRY_ASSIGN(platform::OutputFile file, io::from_platform(platform::OutputFile::create(path)));
  // Empty content skips the write and still leaves a synced file of zero bytes, which is how READY
  // is made. The folder entry is not synced here; fsync_folders or mark_ready does that.
  if (!bytes.empty()) VT_TRY(io::from_platform(file.write_at(0, bytes.data(), bytes.size())));
  VT_TRY(io::from_platform(file.sync()));
  return io::from_platform(file.close());
}

Status fsync_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error::io(errno, "open " + path.string());
  const int rc = ::fsync(fd);
  // close may overwrite errno, so the value left by fsync is kept first.
  const int err = errno;
  ::close(fd);
  if (rc != 0) return Error::io(err, "fsync " + path.string());
  return {};
}

// Every folder of S, deepest first, then S itself.
Status fsync_folders(const fs::path& staging) {
  // The iterator lists a folder before what it contains, so walking the list backwards syncs
  // children before parents: S/a, S/a/b is synced as S/a/b, S/a, then S.
  std::vector<fs::path> folders;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec)) folders.push_back(it->path());
  if (ec) return Error::io(ec.value(), "list " + staging.string());
  for (auto f = folders.rbegin(); f != folders.rend(); ++f) VT_TRY(io::fsync_dir(*f));
  return io::fsync_dir(staging);
}

// READY, durable with the folders that hold it; a READY that may not have
// reached the disk is taken away again, so that a failed restore is never
// put in place by the next start.
Status mark_ready(const fs::path& staging) {
  const fs::path ready = staging / kReadyFile;
  Status done = write_durable(ready, "");
  if (done) done = io::fsync_dir(staging);
  // The entry of the staging folder itself lives in its parent, so both folders need the sync.
  if (done) done = io::fsync_dir(staging.parent_path());
  if (!done) (void)platform::remove_file(ready);
  return done;
}

// S removed with its content unless the staging pass got through.
struct StagingGuard {
  fs::path path;
  bool keep = false;
  ~StagingGuard() {
    if (keep) return;
    // With an error_code, a failed removal does not throw out of the destructor, and the caller
    // still gets the error that ended the staging.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Writes the accepted pictures and records each in written once its file is synced;
// prepare_restored_catalog keeps only the catalog references found in that set.
Status stage_pictures(const BackupArchive& archive, const Accepted& a, const fs::path& staging,
                      const BackupLimits& limits, std::set<std::string>& written) {
  std::string bytes;
  for (const auto& [index, picture] : a.pictures) {
    VT_TRY(with_entry(archive, index,
                      [&](::zip_file* f) { return read_entry_limited(f, limits.max_picture_bytes, bytes); }));
    // The bytes come from a second read of the archive, so the content test is repeated on what is
    // about to be written.
    if (!picture_extension(bytes)) return backup_foreign_files();
    fs::path target = staging;
    for (auto part : split_path(picture)) {
      VT_TRY_ASSIGN(target, io::child_path(target, part));
    }
    VT_TRY(io::create_folders(target.parent_path()));
    VT_TRY(write_durable(target, bytes));
    written.insert(picture);
  }
  return {};
}

// The staged catalog migrated by the program's own opening, then closed.
Status migrate(const fs::path& catalog) {
  {
    // The inner scope closes the database before its lock file is removed and the catalog is
    // opened again for the check.
    auto opened = db::Db::open(catalog);
    if (!opened) return not_a_backup();
  }
  (void)platform::remove_file(fs::path(catalog.string() + db::Db::kOpenLockSuffix));
  VT_TRY(check_migrated_catalog(catalog));
  // Comes after the last opening of the catalog, so the sync covers what the migration changed;
  // fsync_folders syncs folders only.
  return fsync_file(catalog);
}

Result<RestoreResult> stage(const BackupArchive& archive, Accepted a, const RestoreRequest& request,
                            const BackupLimits& limits, std::chrono::system_clock::time_point start) {
  const fs::path data_dir = real_data_dir(request.data_dir);
  const fs::path staging = staging_dir(request.data_dir);
  {
    // Leftovers of an earlier restore must not mix with this one; a folder that does not exist is
    // no error for remove_all.
    std::error_code ec;
    fs::remove_all(staging, ec);
    if (ec) return Error::io(ec.value(), "remove " + staging.string());
  }
  VT_TRY(io::create_folders(staging));
  StagingGuard guard{staging};

  const fs::path catalog = staging / "catalog.db";
  VT_TRY(with_entry(archive, *a.catalog, [&](::zip_file* f) -> Status {
    VT_TRY(copy_entry_limited(f, catalog, limits.max_catalog_bytes));
    return {};
  }));
  VT_TRY(check_staged_catalog(catalog));
  std::set<std::string> written;
  VT_TRY(stage_pictures(archive, a, staging, limits, written));
  // The catalog still has the backup's own schema here; migrate brings it up to date afterwards
  // and checks the result.
  VT_TRY(prepare_restored_catalog(catalog, data_dir, written));
  VT_TRY(migrate(catalog));
  if (a.snapshot) VT_TRY(write_durable(staging / kRestoredUiFile, *a.snapshot));
  if (request.ui) {
    // State that cannot be sanitised is left out and does not fail the restore.
    if (auto previous = sanitize_ui_state(*request.ui)) VT_TRY(write_durable(staging / kPreviousUiFile, *previous));
  }
  RestoreResult result;
  result.aside_name = aside_name(data_dir, start);
  VT_TRY(write_durable(staging / kAsideFile, result.aside_name));
  VT_TRY(fsync_folders(staging));

  // These files go outside the staging folder, so they come after the other staging work: a
  // failure before this point needs no undo beyond removing S.
  if (!a.maps.empty()) {
    VT_TRY_ASSIGN(PlacedMaps placed, place_map_files(archive, a.maps, request.ugc, limits.max_maps_total));
    result.maps_placed = placed.placed;
    result.maps_present = placed.present;
    result.maps_renamed = std::move(placed.renamed);
  }
  // From here S stays: the map files are placed, and a staging folder
  // without READY is discarded by the next start.
  guard.keep = true;
  VT_TRY(mark_ready(staging));
  result.info = std::move(a.info);
  result.images = a.pictures.size();
  return result;
}

}  // namespace

std::string aside_name(const fs::path& data_dir, std::chrono::system_clock::time_point start) {
  const std::time_t t = std::chrono::system_clock::to_time_t(start);
  std::tm local{};
  localtime_r(&t, &local);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  // The prefix with its hyphen must match what is_aside_name accepts at the next start;
  // read_aside_name refuses any other name, and the prepared restore could not be completed.
  const std::string base = std::string(tr("Vor-Wiederherstellung", "Before-Restore")) + "-" + date;
  std::string candidate = base;
  // Only looks for a free name and reserves nothing; the folder itself is created at the next
  // start.
  for (int n = 2; platform::exists_nofollow(data_dir / candidate); ++n)
    candidate = base + " (" + std::to_string(n) + ")";
  return candidate;
}

Result<BackupInfo> check_backup(const fs::path& backup, const BackupLimits& limits) {
  VT_TRY_ASSIGN(BackupArchive archive, open_backup(backup, limits));
  VT_TRY_ASSIGN(Accepted accepted, check_pass(archive, limits));
  return std::move(accepted.info);
}

Result<RestoreResult> restore(const RestoreRequest& request, const BackupLimits& limits,
                              std::chrono::system_clock::time_point start) {
  VT_TRY_ASSIGN(BackupArchive archive, open_backup(request.backup, limits));
  VT_TRY_ASSIGN(Accepted accepted, check_pass(archive, limits));
  return stage(archive, std::move(accepted), request, limits, start);
}

}  // namespace vantrel::backup
