#pragma once
// Exporting a collection: the whole library or chosen playlists written into
// a `.vantrel` file for a friend. The preview and the export run the same
// build, so the preview's numbers are the export's; the build decides
// everything that keeps the file within its reader's bounds (the reader of
// every receiver is ours), and the written file is read back with that
// reader before it is put in place. The destination is replaced in one
// rename, or not at all.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collections/manifest.hpp"
#include "core/result.hpp"
#include "db/categories.hpp"
#include "db/map_record.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::collection {

struct Selection {
  enum class Kind { Library, Playlists } kind = Kind::Library;
  std::vector<int64_t> ids;  // Playlists: any order, repeats allowed
};

// The collection's own texts; all empty for a preview.
struct ExportHeader {
  std::string id, title, created_at, app_version;
  std::optional<std::string> sender;
};

// A picture the archive stores, as the build saw it: the writer copies it
// again and checks that the bytes are still these.
struct PictureEntry {
  std::string name;  // "images/" + hash + "." + extension
  std::filesystem::path path;
  uint64_t size = 0;
  std::string hash;
};

struct UnlinkedMap {
  int64_t id = 0;
  std::string name;
};

struct BuiltCollection {
  Manifest manifest;
  std::string manifest_text;
  std::vector<PictureEntry> pictures;  // in order of first use
  std::vector<UnlinkedMap> without_link;
  uint64_t missing_images = 0;
  uint64_t skipped_external_images = 0;
};

// "Diese Auswahl ist zu groß für eine Sammlung …" / "This selection is too large …".
Error selection_too_large();
// "Das Bild „{}“ hat sich während des Exports geändert. …" / "The picture “{}” changed …".
Error picture_changed(std::string_view path);

// Reads the library under one hold of its lock, then reads and hashes the
// chosen maps' own pictures. A selection beyond what a collection may hold
// is `selection_too_large`; pictures beyond the archive's bounds, the
// reader's pixel limit or 20 per map leave the maps and count as missing.
Result<BuiltCollection> build_manifest(db::Db& db, const Selection& selection, const ExportHeader& header);

// Writes the collection to `dest` through "<dest stem>.vantrel.part" beside
// it: fsynced, read back with the collection reader, renamed onto `dest`,
// the folder fsynced. On any failure the temporary file is removed and a
// file at `dest` is left as it was.
Status write_archive(const std::filesystem::path& dest, const BuiltCollection& built);

// The commands' work.
Result<BuiltCollection> preview_collection(db::Db& db, const Selection& selection);
Result<BuiltCollection> export_collection(db::Db& db, const Selection& selection, std::string_view title,
                                          const std::optional<std::string>& sender, const std::filesystem::path& dest);
Result<std::optional<std::string>> last_collection_sender(db::Db& db);

// The helpers of the build, by the format's rules.
// The display name trimmed, else the in-game file name without ".pugc".
std::string map_display_name(const db::MapRecord& map);
// The library's letter case of a category name (same length, ASCII case
// ignored), else the text; remembered once in `used`.
std::string register_category(std::string_view name, const std::vector<db::Category>& library,
                              std::vector<std::string>& used);
// Trimmed; none when absent or blank.
std::optional<std::string> trimmed_optional(const std::optional<std::string_view>& text);
// "collection_id:library", or "collection_id:playlists:" + the ids sorted, once each.
std::string collection_id_key(const Selection& selection);
// `dest` with ".vantrel" appended unless its extension is "vantrel" in any case.
std::filesystem::path export_destination(const std::filesystem::path& dest);
// The temporary file beside the destination: "<stem>.vantrel.part".
std::filesystem::path part_path(const std::filesystem::path& dest);

}  // namespace vantrel::collection
