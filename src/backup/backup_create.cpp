/*
 * Writes the catalog, its pictures and, on request, the map files and interface state into one zip
 * archive, and counts map files for a preview. create_backup copies the catalog into a temporary
 * folder and rewrites picture paths in that copy, so the live catalog is only read. Sizes are held
 * against the restore's limits before write_zip creates the part file. Pictures and maps are
 * packed from their original places, which can change meanwhile, so BackupFile checks them again
 * during the copy. The temporary folder and both file lists must live until write_zip returns.
 */
#include "backup/backup_create.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "backup/catalog_copy.hpp"
#include "backup/ui_state.hpp"
#include "collections/zip_archive.hpp"
#include "collections/zip_file_source.hpp"
#include "core/io.hpp"
#include "db/db.hpp"
#include "db/scan_rows.hpp"
#include "library/hash.hpp"
#include "naming/scan.hpp"
#include "platform/output_file.hpp"
#include "platform/text.hpp"

namespace vantrel::backup {

namespace fs = std::filesystem;
namespace zipl = collection::zip;

namespace {

// One entry per name in the archive, not per catalog value: several values can lead to the same
// entry.
struct PictureEntry {
  std::string name;  // after "data/"
  fs::path source;
  uint64_t size = 0;  // as read when collected
};

// The run's own folder under the system's temporary folder, removed
// however the run ends.
class TempFolder {
 public:
  // Process id and clock together keep runs side by side in separate folders; a clock before the
  // epoch counts as 0. The object is made only after the folder, so a failed creation has nothing
  // to clean up.
  static Result<TempFolder> create() {
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) return Error::io(ec.value(), "temporary folder");
    fs::path path = base / ("vantrel-backup-" + std::to_string(::getpid()) + "-" +
                            std::to_string(nanos < 0 ? 0 : nanos));
    VT_TRY(io::create_folders(path));
    return TempFolder(std::move(path));
  }
  // Empties the source's path, which its destructor then skips; otherwise the moved-from object
  // would delete the folder still in use.
  TempFolder(TempFolder&& o) noexcept : path_(std::exchange(o.path_, {})) {}
  TempFolder& operator=(TempFolder&&) = delete;
  // With the error_code form a failed removal is ignored instead of thrown out of the destructor.
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  explicit TempFolder(fs::path p) : path_(std::move(p)) {}
  fs::path path_;
};

// What the restore would refuse of the map files by name: an unsafe name, or
// two entries alike after full lower-casing (possible here, not on every
// file system a backup may be restored on).
Status check_map_names(const std::vector<MapFileEntry>& maps) {
  std::unordered_set<std::string> lowered;
  for (const auto& m : maps) {
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole name is taken.
    const std::string_view file = std::string_view(m.entry_name).substr(m.entry_name.rfind('/') + 1);
    // The safety check sees the file name alone, the duplicate check the whole entry: "a/Map.x"
    // and "a/map.x" clash, "a/map.x" and "b/map.x" do not.
    if (!is_safe_name(file) || !lowered.insert(text::to_lower(m.entry_name)).second) return map_name_refused(file);
  }
  return {};
}

// Names the pictures the catalog refers to and rewrites their values in the
// copy to "@data/" + name.
class PictureCollector {
 public:
  // Keeps the data folder as given and, where it differs, with links resolved, since a catalog
  // path may use either spelling. `limits` is held by reference and must outlive the collector.
  PictureCollector(const fs::path& data_dir, const BackupLimits& limits)
      : data_dirs_{data_dir.lexically_normal()}, limits_(limits) {
    std::error_code ec;
    fs::path real = fs::weakly_canonical(data_dir, ec);
    if (!ec && real != data_dirs_[0]) data_dirs_.push_back(real);
  }

  // Runs inside the caller's transaction on the copy. A value that leads to no usable picture
  // stays unchanged.
  Status collect(db::Conn& copy) {
    for (const auto& col : kPictureColumns) {
      VT_TRY_ASSIGN(bool exists, db::table_exists(copy, col.table));
      if (!exists) continue;
      const std::string table(col.table), column(col.column);
      std::vector<std::string> values;
      {
        // All values are read before the first update, so that the SELECT does not walk a table
        // that is being rewritten. DISTINCT suffices because one UPDATE covers every row with that
        // value.
        VT_TRY_ASSIGN(db::Stmt st, copy.prepare("SELECT DISTINCT " + column + " FROM " + table + " WHERE " + column +
                                                " IS NOT NULL"));
        VT_TRY(st.each([&](db::Stmt& row) { values.push_back(row.col_text(0)); }));
      }
      for (const auto& v : values) {
        const std::optional<std::string>& name = outcome(v);
        if (!name) continue;
        // OR IGNORE: two pictures of one map with the same bytes get one
        // name, which the unique (map, path) index of the screenshots
        // refuses; the second row keeps its old path (and the restore drops it).
        VT_TRY(copy.run("UPDATE OR IGNORE " + table + " SET " + column + " = ?1 WHERE " + column + " = ?2",
                        std::string(kDataRef) + *name, v));
      }
    }
    return {};
  }

  const std::vector<PictureEntry>& pictures() const { return pictures_; }
  uint64_t total() const { return total_; }

 private:
  // Refusals are remembered like names, so a file that several columns refer to is read once. The
  // reference stays valid through later inserts, because unordered_map does not move its elements
  // on a rehash.
  const std::optional<std::string>& outcome(const std::string& value) {
    auto known = outcomes_.find(value);
    if (known != outcomes_.end()) return known->second;
    return outcomes_.emplace(value, examine(value)).first->second;
  }

  // The picture name of the file at `value`, or none when it is no picture
  // we can carry (missing, too large, no regular file, no signature).
  std::optional<std::string> examine(const std::string& value) {
    const fs::path path(value);
    // A relative path would depend on the working directory of the process.
    if (!path.is_absolute()) return std::nullopt;
    auto read = platform::read_regular_file(path, static_cast<std::size_t>(limits_.max_picture_bytes),
                                            platform::Links::Refuse);
    if (!read || read->outcome != platform::BoundedRead::Outcome::Read) return std::nullopt;
    const auto extension = picture_extension(read->bytes);
    if (!extension) return std::nullopt;
    std::string name = name_inside_data(path);
    // A picture keeps its place in the data folder unless another name already taken differs from
    // it only in case; then, like a file from outside, it is named by its content. With
    // "screenshots/a/X.png" taken, "screenshots/a/x.png" becomes "external/" plus its hash.
    if (name.empty() || (!names_.contains(name) && lowered_.contains(text::to_lower(name))))
      name = "external/" + hash::sha256_hex(read->bytes) + "." + std::string(*extension);
    // Files from outside with equal bytes and type share one name; only the first is listed and
    // counted towards the total.
    if (names_.insert(name).second) {
      lowered_.insert(text::to_lower(name));
      pictures_.push_back(PictureEntry{name, path, read->bytes.size()});
      total_ += read->bytes.size();
    }
    return name;
  }

  // "screenshots/a/b" or "collections/a/b" for a file at that place in the
  // data folder; "" for any other.
  std::string name_inside_data(const fs::path& path) const {
    for (const auto& dir : data_dirs_) {
      // A comparison of the path text alone, without touching the disk. For a file outside `dir`
      // the result starts with "..", which is skipped below.
      const fs::path rel = path.lexically_normal().lexically_relative(dir);
      if (rel.empty() || rel.is_absolute()) continue;
      std::vector<std::string> parts;
      for (const auto& p : rel) parts.push_back(p.string());
      std::vector<std::string_view> views(parts.begin(), parts.end());
      // "external" is kept for names made from a hash, so a file already lying in such a folder is
      // named by its content too.
      if (views.empty() || views[0] == "external" || views[0] == "..") continue;
      if (!is_picture_path(views)) continue;  // safe names are UTF-8
      return parts[0] + "/" + parts[1] + "/" + parts[2];
    }
    return {};
  }

  std::vector<fs::path> data_dirs_;
  const BackupLimits& limits_;
  std::unordered_map<std::string, std::optional<std::string>> outcomes_;
  std::unordered_set<std::string> names_, lowered_;
  std::vector<PictureEntry> pictures_;
  uint64_t total_ = 0;
};

// A file as libzip copies it into the archive: refused when it is no
// longer the file that was listed (another size, a link, for a picture no
// signature) or when the pictures written pass their total.
class BackupFile : public zipl::FileSource {
 public:
  enum class Kind { Catalog, Picture, Map };
  BackupFile(Kind kind, fs::path path, uint64_t size)
      : FileSource(std::move(path), size, Links::Refuse), kind_(kind) {}
  // Both must be set before a Picture is added, since bytes_read follows the pointer unchecked.
  // All pictures of a run share one counter.
  uint64_t* pictures_written = nullptr;  // Picture: the running total and its limit
  uint64_t pictures_limit = 0;

 protected:
  Error changed_error() const override {
    return Error::io_kind(IoKind::InvalidData, "changed while the backup was written: " + path().string());
  }
  Result<bool> opened(int fd) override {
    if (kind_ != Kind::Picture) return true;
    char head[12];
    // pread leaves the file position alone, so the copy still begins at the first byte. A file
    // shorter than the buffer is judged by the bytes it has.
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    if (got < 0) return Error::io(errno, "read " + path().string());
    return picture_extension(std::string_view(head, static_cast<std::size_t>(got))).has_value();
  }
  // Counts the bytes really read, whatever the listing said: with a limit of 100 and 60 already
  // written, a block of 50 makes 110 and gives false.
  bool bytes_read(const void*, std::size_t got, uint64_t) override {
    if (kind_ != Kind::Picture) return true;
    *pictures_written += got;
    return *pictures_written <= pictures_limit;
  }

 private:
  Kind kind_;
};

// The two lists are borrowed, not copied; write_part follows both pointers unchecked, so they must
// be set even when the lists are empty.
struct ArchiveContent {
  std::string info_text;
  fs::path catalog;
  uint64_t catalog_size = 0;
  std::optional<std::string> ui;
  const std::vector<PictureEntry>* pictures = nullptr;
  const std::vector<MapFileEntry>* maps = nullptr;
  uint64_t pictures_limit = 0;
};

Status write_part(const fs::path& part, const ArchiveContent& content) {
  VT_TRY_ASSIGN(platform::OutputFile file, io::from_platform(platform::OutputFile::create(part)));
  // Declared before the writer and therefore destroyed after it, so the sources outlast the writer
  // that refers to them on every way out. The counter below likewise has to outlast the inner
  // block, where the pictures are counted.
  zipl::FileSources sources;
  uint64_t pictures_written = 0;
  {
    VT_TRY_ASSIGN(zipl::Writer writer, zipl::Writer::create(file));
    VT_TRY(writer.add_buffer(kInfoEntry, content.info_text, zipl::Compression::Deflate));
    VT_TRY(sources.add(writer, kCatalogEntry,
                       std::make_unique<BackupFile>(BackupFile::Kind::Catalog, content.catalog, content.catalog_size),
                       zipl::Compression::Deflate));
    if (content.ui) VT_TRY(writer.add_buffer(kUiEntry, *content.ui, zipl::Compression::Deflate));
    for (const auto& p : *content.pictures) {
      auto source = std::make_unique<BackupFile>(BackupFile::Kind::Picture, p.source, p.size);
      source->pictures_written = &pictures_written;
      source->pictures_limit = content.pictures_limit;
      VT_TRY(sources.add(writer, std::string(kDataPrefix) + p.name, std::move(source), zipl::Compression::Store));
    }
    for (const auto& m : *content.maps)
      VT_TRY(sources.add(writer, m.entry_name, std::make_unique<BackupFile>(BackupFile::Kind::Map, m.source, m.size),
                         zipl::Compression::Store));
    VT_TRY(sources.finish(writer));
  }
  // The writer is gone by now. Syncing before the close and the later rename keeps the final name
  // from pointing at contents that have not reached the disk.
  VT_TRY(io::from_platform(file.sync()));
  return io::from_platform(file.close());
}

// The archive under "<dest>.part", then renamed over `dest` in one step: an
// earlier backup there stays whole until the new one is complete. A failed
// rename leaves the complete part file.
Status write_zip(const fs::path& dest, const ArchiveContent& content) {
  const fs::path part = backup_part_path(dest);
  Status written = write_part(part, content);
  if (!written) {
    (void)platform::remove_file(part);
    return written;
  }
  VT_TRY(io::from_platform(platform::rename_replacing(part, dest)));
  // The rename itself lasts through a power cut only once the folder is synced. A bare file name
  // has an empty parent, which stands for the current folder.
  return io::fsync_dir(dest.parent_path().empty() ? fs::path(".") : dest.parent_path());
}

Result<uint64_t> size_on_disk(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Error::io(errno, "stat " + path.string());
  return static_cast<uint64_t>(st.st_size);
}

}  // namespace

// Appends instead of replacing an extension: "a.ZIP" stays, "a.b" becomes "a.b.zip". A leading dot
// starts no extension, so ".zip" becomes ".zip.zip".
fs::path backup_destination(const fs::path& dest) {
  const std::string name = dest.filename().string();
  const auto dot = name.rfind('.');
  if (dot != std::string::npos && dot != 0 && naming::scan::eq_ascii_ci(std::string_view(name).substr(dot + 1), "zip"))
    return dest;
  fs::path out = dest;
  out += ".zip";
  return out;
}

// The suffix goes after the full name ("a.zip.part"), which keeps the part file in the
// destination's folder, where a rename can replace the target in one step.
fs::path backup_part_path(const fs::path& dest) {
  fs::path part = dest;
  part += ".part";
  return part;
}

// Fails before anything is written at the destination when the maps or the collected sizes exceed
// the limits. The returned info is the same one stored in the archive.
Result<BackupInfo> create_backup(db::Db& db, const BackupRequest& request, const BackupLimits& limits,
                                 std::chrono::system_clock::time_point now) {
  BackupInfo info;
  info.created_at = local_rfc3339(now);
  info.app_version = request.app_version;
  info.schema_version = db::SCHEMA_VERSION;

  std::vector<MapFileEntry> maps;
  if (request.include_maps) {
    // Maps are listed and checked first, so that a refusal costs no copy of the catalog.
    VT_TRY_ASSIGN(maps, list_map_files(request.ugc));
    for (const auto& m : maps) info.map_bytes += m.size;
    if (info.map_bytes > limits.max_maps_total) return maps_too_large(limits);
    VT_TRY(check_map_names(maps));
  }
  std::optional<std::string> ui = request.ui ? sanitize_ui_state(*request.ui) : std::nullopt;
  if (ui && ui->size() > limits.max_ui_bytes) ui.reset();  // the restore would refuse the whole backup

  VT_TRY_ASSIGN(TempFolder temp, TempFolder::create());
  const fs::path copy_path = temp.path() / std::string(kCatalogEntry);
  // VACUUM INTO writes one consistent state of the catalog to a new file, including changes still
  // in the write-ahead log.
  VT_TRY(db.with([&](db::Conn& c) { return c.run("VACUUM INTO ?1", copy_path.string()); }));

  PictureCollector pictures(request.data_dir, limits);
  {
    // The block closes the copy's connection before the file is measured and packed; the commit
    // can still change its size, and BackupFile refuses a size other than the one measured.
    VT_TRY_ASSIGN(db::Conn copy, open_staged_catalog(copy_path));
    VT_TRY_ASSIGN(db::Tx tx, copy.begin());
    VT_TRY(pictures.collect(copy));
    VT_TRY_ASSIGN(info.maps, count_rows(copy, "maps"));
    VT_TRY_ASSIGN(info.playlists, count_rows(copy, "playlists"));
    VT_TRY(tx.commit());
  }
  info.images = pictures.pictures().size();
  info.map_files = maps.size();

  VT_TRY_ASSIGN(uint64_t catalog_size, size_on_disk(copy_path));
  // The 2 stands for the info and the catalog entry: 10 pictures, 5 maps and an interface state
  // make 18.
  const uint64_t entries = pictures.pictures().size() + maps.size() + 2 + (ui ? 1 : 0);
  if (pictures.total() > limits.max_pictures_total || catalog_size > limits.max_catalog_bytes ||
      entries > limits.max_entries)
    return too_large_to_restore(limits);

  ArchiveContent content;
  // Turned into text only now that every count in `info` is filled in.
  content.info_text = info_pretty(info);
  content.catalog = copy_path;
  content.catalog_size = catalog_size;
  content.ui = std::move(ui);
  content.pictures = &pictures.pictures();
  content.maps = &maps;
  content.pictures_limit = limits.max_pictures_total;
  VT_TRY(write_zip(request.dest, content));
  return info;
}

// Reads no map contents and refuses nothing: too large a total only sets maps_too_big, by the same
// comparison with which create_backup fails.
Result<BackupPreview> backup_preview(db::Db& db, const fs::path& ugc, const BackupLimits& limits) {
  VT_TRY_ASSIGN(std::vector<MapFileEntry> maps, list_map_files(ugc));
  VT_TRY_ASSIGN(auto stored, db.with([](db::Conn& c) { return db::stored_version_files(c); }));
  std::unordered_set<std::string> version_names;
  for (auto& [id, name] : stored) version_names.insert(std::move(name));
  const std::string archive = std::string(kMapsPrefix) + "_Archive/";
  const std::string trash = std::string(kMapsPrefix) + "_Trash/";
  BackupPreview p;
  for (const auto& m : maps) {
    p.map_bytes += m.size;
    if (m.entry_name.starts_with(trash)) ++p.trash_files;
    // What follows the archive folder's prefix must equal a stored name exactly, so other files
    // lying there count in map_files but not in version_files.
    if (m.entry_name.starts_with(archive) && version_names.contains(m.entry_name.substr(archive.size())))
      ++p.version_files;
  }
  p.map_files = maps.size();
  p.maps_too_big = p.map_bytes > limits.max_maps_total;
  return p;
}

}  // namespace vantrel::backup
