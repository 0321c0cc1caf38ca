#pragma once
// Received collections in the catalog: taking a friend's `.vantrel` file in
// (its rows, its pictures, its new categories and the playlists that follow
// it) and the rule by which an item of it is matched to an own map.
//
//   VT_TRY_ASSIGN(auto summary, collection_store::receive(db, path, data_dir / "collections", own_playlists));
//
// Receiving never creates or changes a map row or a map file. The catalog
// part is one transaction; the pictures are put into the collection's folder
// inside it, before the commit, so that at no moment does a stored picture
// row name a file that is not there (a picture file is named by its content,
// so the folder may hold more than the rows name, never less).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "collections/manifest.hpp"
#include "core/result.hpp"
#include "db/db.hpp"

namespace vantrel::collection_store {

using collection::Manifest;
using collection::ManifestMap;
using collection::ManifestVersion;

// The answer of `receive_collection` (JSON keys in this order: collectionId,
// updated, maps, have, possible, missing, newCategories).
struct ReceiveSummary {
  int64_t collection_id = 0;
  bool updated = false;
  uint64_t maps = 0;
  uint64_t have = 0;
  uint64_t possible = 0;
  uint64_t missing = 0;
  std::vector<std::string> new_categories;  // in the order of the manifest's categories
};

// Reads, checks and stores the collection file at `path`; `collections` is
// the data folder's "collections", which holds the pictures of each
// collection in the folder named by its id ("<id>.new" while a receive
// unpacks them). All or nothing: on any error the
// collection tables, the categories, the playlists and the collection's
// picture folder are as before. Blocking; takes the catalog lock only for
// the transaction.
Result<ReceiveSummary> receive(db::Db& db, const std::filesystem::path& path, const std::filesystem::path& collections,
                               bool own_playlists);

// What the user answered about an earlier state of a collection, by the
// hashes of the items answered: links the user confirmed or whose infos were
// adopted, and declined suggestions. Where a hash occurs twice the last row
// read counts.
struct KeptDecision {
  int64_t map_id = 0;
  std::string match_kind;
  bool adopted = false;
};
struct EarlierAnswers {
  std::unordered_map<std::string, KeptDecision> kept;
  std::unordered_map<std::string, int64_t> declined;
};
// The answers of the collection with that row id (none read for no id).
Result<EarlierAnswers> earlier_answers(db::Conn& c, std::optional<int64_t> collection_id);

// An item's match state as the receive stores it.
struct ItemMatch {
  enum class Count { Have, Possible, Missing } count = Count::Missing;
  std::optional<int64_t> map_id;
  std::optional<std::string> match_kind;
  std::optional<int64_t> suggested_map_id;
  bool adopted = false;
  std::optional<int64_t> declined_map_id;
};
// The own maps by original file name, read once for many look-ups (the
// catalog has no index on the name, so one query per item would scan the
// whole library each time). The rule of `find_map_by_name`.
class MapNameIndex {
 public:
  static Result<MapNameIndex> build(db::Conn& c);
  std::optional<int64_t> find(const std::optional<std::string>& original_filename) const;

 private:
  // ASCII-lower-cased name → the first map by id, of maps and of versions.
  std::unordered_map<std::string, int64_t> maps_, versions_;
};

// An earlier decision by hash; else a map by hash; else a suggestion by the
// original file name unless it is the map declined before. Reads only, so the
// receive preview classifies as the receive does.
Result<ItemMatch> match_item(db::Conn& c, const EarlierAnswers& earlier, const MapNameIndex& names,
                             const ManifestMap& map);

// The own map that has one of the versions' files: for the first version
// whose hash any map or map version has, the map of the best row (a current
// version, or the map's own file hash, over an older version). Any status.
Result<std::optional<int64_t>> find_map_by_hash(db::Conn& c, const std::vector<ManifestVersion>& versions);
// The first own map whose original file name, or one of whose versions'
// original file name, equals the trimmed name (ASCII case ignored); none for
// no name, a blank one and "unknown.pugc" in any case.
Result<std::optional<int64_t>> find_map_by_name(db::Conn& c, const std::optional<std::string>& original_filename);

// Creates and deletes the playlists that follow the collection so that each
// list the manifest stands for has one (a kept playlist keeps its name and
// all else); members are left to `db::refill_collection_playlists`. Inside
// the receive's transaction.
Status sync_collection_playlists(db::Conn& c, int64_t collection_id, const Manifest& manifest);
// The name a new following playlist gets: the base cut so that base, suffix
// and tag make at most 40 characters, with the first tag that is free.
Result<std::string> following_playlist_name(db::Conn& c, std::string_view base_name, const std::string& suffix);
// " · von <sender>" / " · from <sender>", else " · Sammlung" / " · collection",
// by the language flag now.
std::string playlist_name_suffix(const std::optional<std::string>& sender);

}  // namespace vantrel::collection_store
