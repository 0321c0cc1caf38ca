// The scan's three passes over the files it listed: the UGC folder itself
// (a row for every map file, found by name, else by content, else new), then
// `_Archive` (only rows already archived are refreshed) and `_Standby`
// (every file there is a parked map). Each keeps a row's file facts and
// current version in line with its file.
#include "core/logging.hpp"
#include "db/filename_ops.hpp"
#include "db/versions.hpp"
#include "library/hash.hpp"
#include "library/scan_state.hpp"
#include "maps/versions.hpp"

namespace vantrel::scanner::detail {

// Before a file's hash is taken. One the workers have on their list is
// waited for, under the lock only as long as the batch may still run;
// any other is read by the scan itself, and never under the lock.
Status Scan::await_hash(const MapFile& f) {
  if (f.queued) {
    if (hashing_.wait(f, batch_.deadline())) return {};
    VT_TRY(batch_.end());
    hashing_.wait(f, std::nullopt);
    return {};
  }
  return batch_.end();
}

Result<std::string> Scan::hash_of(MapFile& f) {
  if (!f.hash) return hash::hash_file(f.path);
  Result<std::string> r = std::move(*f.hash);
  f.hash.reset();
  return r;
}

// The hash of a file without a row, which a pass cannot write without: none
// when it cannot be read, and the file is passed over.
Result<std::optional<std::string>> Scan::hash_or_skip(MapFile& f) {
  VT_TRY(await_hash(f));
  auto h = hash_of(f);
  if (h) return std::optional<std::string>(std::move(h).value());
  log::warn(kTarget, "{} übersprungen, Prüfsumme fehlgeschlagen: {}", f.path.string(), h.error().display());
  return std::optional<std::string>{};
}

Result<std::optional<db::ScanRow>> Scan::row_of(std::string_view name) {
  VT_TRY_ASSIGN(db::Conn * c, batch_.conn());
  return db::file_row_by_filename(*c, name);
}

// `find_renamed_map`, entered only when some row has this content: for a
// new file nothing needs to be looked at on disk, nor the batch ended.
Result<std::optional<Renamed>> Scan::renamed_map(const MapFile& f, const std::string& hash) {
  VT_TRY_ASSIGN(bool known, batch_.content_known(hash));
  if (!known) return std::optional<Renamed>{};
  VT_TRY(batch_.end());
  return find_renamed_map(db_, ugc_, f.path, hash);
}

// The name parts a row may take from its file's name: only a part it lacks
// can be taken, from the name after the row's in-game prefix.
std::optional<naming::FileNameParts> Scan::parts_for(const db::ScanRow& row, std::string_view name) const {
  if (row.display_name && row.creator && row.version) return std::nullopt;
  std::string_view rest = name;
  if (row.pubg_prefix && !row.pubg_prefix->empty() && rest.substr(0, row.pubg_prefix->size()) == *row.pubg_prefix)
    rest.remove_prefix(row.pubg_prefix->size());
  return naming::parse_file_name(rest, *mode_words_);
}

// Whether the root pass would write nothing for this file and its row:
// the row takes nothing from the name, is neither trashed nor parked, and
// its facts and current version are the file's.
bool Scan::root_settled(const db::ScanRow& row, const MapFile& f) const {
  if (row.status == db::MapStatus::Trashed || row.standby || !facts_settled(row, f.meta)) return false;
  if (origin_wanted(row, f)) return false;
  auto parts = parts_for(row, f.name);
  return !parts || !upsert_changes(row, *parts, size_of(f.meta));
}

Status Scan::refresh_file_facts(int64_t map_id, MapFile& f, const std::optional<db::ScanRow>& row,
                                std::optional<std::string> hash) {
  std::optional<int64_t> size = size_of(f.meta);
  std::optional<int64_t> mtime = mtime_of(f.meta);
  if (!hash) {
    if (row && same_facts(*row, f.meta)) {
      hash = row->file_hash;
    } else {
      VT_TRY(await_hash(f));
      auto h = hash_of(f);
      if (h)
        hash = std::move(h).value();
      else
        log::warn(kTarget, "Prüfsumme für {} fehlgeschlagen: {}", f.path.string(), h.error().display());
    }
  }
  VT_TRY_ASSIGN(db::Conn * cp, batch_.conn());
  db::Conn& c = *cp;
  // A row whose facts did not change is not written: its `updated_at` stays.
  bool unchanged = row && row->id == map_id && row->file_size == size && row->file_mtime == mtime &&
                   row->file_hash == hash && row->original_filename;
  if (!unchanged) VT_TRY(db::set_file_stats(c, map_id, db::FileStats{size, mtime, hash, f.name}));
  if (!hash) return {};
  if (unchanged) {
    // The current version already carries this file: the sync would write
    // nothing, so neither it nor the label is worked out.
    const auto& current = row->current;
    if (current && current->file_hash == *hash && current->file_size == size && current->file_mtime == mtime)
      return {};
  }
  VT_TRY_ASSIGN(versions::Label label, versions::label_for_map_file(c, map_id, f.name, *hash, mtime));
  db::CurrentFileInfo info;
  info.file_size = size;
  info.file_mtime = mtime;
  info.version_label = std::move(label.first);
  info.label_source = label.second;
  info.file_hash = std::move(hash);
  VT_TRY(db::sync_current_version(c, map_id, info));
  return {};
}

// A root file without a row of its name whose content a row has: that row
// takes the file's name, the number in front of it and the installed status.
Status Scan::take_renamed_row(const MapFile& f, const Renamed& renamed, naming::FileNameParts& parts) {
  log::info(kTarget, "{}: umbenannte Map {} erkannt (gleiche Prüfsumme)", f.name, renamed.id);
  VT_TRY_ASSIGN(db::Conn * cp, batch_.conn());
  db::Conn& c = *cp;
  VT_TRY(db::set_map_filename(c, renamed.id, f.name, db::RenameSource::External));
  // The name found is the truth about the number in front: after a crash
  // between a move and its catalog write the stored prefix is stale.
  std::optional<std::string> prefix = derive_prefix(f.name, renamed.filename, renamed.pubg_prefix);
  VT_TRY(c.run("UPDATE maps SET pubg_prefix = ?1, updated_at = datetime('now') "
               "WHERE id = ?2 AND pubg_prefix IS NOT ?1",
               prefix, renamed.id));
  // The name parts come from the name without its number.
  if (prefix) parts = naming::parse_file_name(std::string_view(f.name).substr(prefix->size()), *mode_words_);
  if (renamed.status != db::MapStatus::Installed) VT_TRY(db::set_map_status(c, renamed.id, "installed"));
  return {};
}

// The root file's row by its name: upserted when that changes it, out of the
// trash, and off standby; the id of the row.
Result<int64_t> Scan::put_root_row(const MapFile& f, const std::optional<db::ScanRow>& row,
                                   const naming::FileNameParts& parts, bool renamed_row) {
  std::optional<int64_t> size = size_of(f.meta);
  VT_TRY_ASSIGN(db::Conn * cp, batch_.conn());
  db::Conn& c = *cp;
  int64_t map_id = 0;
  if (!row || upsert_changes(*row, parts, size)) {
    VT_TRY_ASSIGN(map_id, db::upsert_map_by_filename(c, f.name, parts.name, std::nullopt, parts.creator,
                                                     parts.version, size, &*category_words_));
  } else {
    map_id = row->id;
  }
  if (row && row->status == db::MapStatus::Trashed) VT_TRY(db::set_map_status(c, map_id, "installed"));
  // A row inserted just now is not on standby.
  if (renamed_row || (row && row->standby))
    VT_TRY(c.run("UPDATE maps SET standby = 0 WHERE id = ?1 AND standby = 1", map_id));
  return map_id;
}

Status Scan::root_file(MapFile& f, uint64_t& count) {
  const db::ScanRow* known = known_row(f);
  bool done = known && root_settled(*known, f);
  if (!known) {
    VT_TRY_ASSIGN(done, insert_new(f, false));
  }
  if (done) {
    ++count;
    return {};
  }
  VT_TRY_ASSIGN(std::optional<db::ScanRow> row, row_of(f.name));
  naming::FileNameParts parts;
  std::optional<std::string> hash;
  bool renamed_row = false;  // a row found by the file's content
  if (!row) {
    parts = naming::parse_file_name(f.name, *mode_words_);
    VT_TRY_ASSIGN(hash, hash_or_skip(f));
    if (!hash) return {};
    VT_TRY_ASSIGN(std::optional<Renamed> renamed, renamed_map(f, *hash));
    if (renamed) {
      renamed_row = true;
      VT_TRY(take_renamed_row(f, *renamed, parts));
    }
  } else if (auto p = parts_for(*row, f.name)) {
    parts = std::move(*p);
  }

  VT_TRY_ASSIGN(int64_t map_id, put_root_row(f, row, parts, renamed_row));
  // A row found by its name is passed on only when it is this map's row.
  std::optional<db::ScanRow> facts_row;
  if (row && row->id == map_id) facts_row = row;
  VT_TRY(refresh_file_facts(map_id, f, facts_row, hash));
  VT_TRY(record_origin(map_id, f, row, renamed_row));
  ++count;
  return {};
}

Status Scan::archive_file(MapFile& f) {
  if (root_names_.count(f.name)) return {};
  if (const db::ScanRow* known = known_row(f);
      known && known->status == db::MapStatus::Archived && facts_settled(*known, f.meta))
    return {};
  VT_TRY_ASSIGN(auto row, row_of(f.name));
  if (row && row->status == db::MapStatus::Archived) VT_TRY(refresh_file_facts(row->id, f, row, std::nullopt));
  return {};
}

Status Scan::standby_file(MapFile& f) {
  if (root_names_.count(f.name)) return {};
  // Parked already, as the pass would leave it.
  auto placed = [](const db::ScanRow& r) {
    return r.standby && !r.pubg_prefix && r.status == db::MapStatus::Installed;
  };
  const db::ScanRow* known = known_row(f);
  if (known && placed(*known) && facts_settled(*known, f.meta)) return {};
  if (!known) {
    VT_TRY_ASSIGN(bool inserted, insert_new(f, true));
    if (inserted) return {};
  }
  VT_TRY_ASSIGN(std::optional<db::ScanRow> row, row_of(f.name));
  std::optional<std::string> hash;
  int64_t map_id = 0;
  if (!row) {
    VT_TRY_ASSIGN(hash, hash_or_skip(f));
    if (!hash) return {};
    VT_TRY_ASSIGN(std::optional<Renamed> renamed, renamed_map(f, *hash));
    if (renamed) {
      map_id = renamed->id;
    } else {
      naming::FileNameParts parts = naming::parse_file_name(f.name, *mode_words_);
      VT_TRY_ASSIGN(db::Conn * c, batch_.conn());
      VT_TRY_ASSIGN(map_id, db::upsert_map_by_filename(*c, f.name, parts.name, std::nullopt, parts.creator,
                                                       parts.version, size_of(f.meta), &*category_words_));
    }
  } else {
    if (row->status == db::MapStatus::Archived && archive_names_.count(f.name)) return {};
    map_id = row->id;
  }
  {
    VT_TRY_ASSIGN(db::Conn * c, batch_.conn());
    if (!(row && placed(*row))) {
      VT_TRY(db::set_placement(*c, map_id, f.name, true, std::nullopt, &*category_words_));
      VT_TRY(db::set_map_status(*c, map_id, "installed"));
    }
  }
  std::optional<db::ScanRow> facts_row;
  if (row && row->id == map_id) facts_row = row;
  return refresh_file_facts(map_id, f, facts_row, hash);
}

}  // namespace vantrel::scanner::detail
