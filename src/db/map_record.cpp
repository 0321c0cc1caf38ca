/*
 * Turns the library's tables into finished map records and hands them out with the playlists, the
 * current selection and the in-game names. One derivation reads all rows and fills them in steps,
 * each using what earlier ones left in the same vector, so the order of the steps matters. The
 * record getters take their results from the derived library and return copies. Overloads on `Db`
 * wrap those on `Conn` in `with`; a failed read ends a call early with its error.
 */
#include "db/map_record.hpp"

#include <unordered_set>

#include "db/categories.hpp"
#include "db/derived_library.hpp"
#include "db/id_index.hpp"
#include "db/map_category.hpp"
#include "db/map_names.hpp"
#include "db/map_rows.hpp"
#include "db/naming_options.hpp"
#include "db/settings.hpp"
#include "db/variant_suggestions.hpp"

namespace vantrel::db {

// The switch has no default, so a compiler can warn when a new status lacks a word. The last
// return serves only values outside the enumeration.
const char* status_text(MapStatus s) {
  switch (s) {
    case MapStatus::Installed: return "installed";
    case MapStatus::Archived: return "archived";
    case MapStatus::Wishlist: return "wishlist";
    case MapStatus::Trashed: return "trashed";
  }
  return "installed";
}

Result<MapStatus> parse_status(std::string_view text) {
  if (auto s = status_of(text)) return *s;
  return Error::config("Unknown map status: " + std::string(text));
}

// The result is a view into `filename` and ends with it: changing or moving that string
// invalidates it. With prefix "ab_", "ab_Arena" gives "Arena" and "Arena" stays whole. `substr`
// clamps, so a name shorter than the prefix simply fails to match.
std::string_view MapRecord::filename_without_prefix() const {
  std::string_view f = filename;
  if (pubg_prefix && f.substr(0, pubg_prefix->size()) == *pubg_prefix) f.remove_prefix(pubg_prefix->size());
  return f;
}

namespace {

// Variants take their base's category as mapped from the base's own row,
// shown as their detected one too.
void variants_take_base_categories(std::vector<MapRecord>& maps, const IdIndex& by_id) {
  // A record with a manual category reports no base here, so the user's choice is not replaced by
  // an inherited one.
  const auto rows = take_base_categories(
      maps.size(),
      [&](std::size_t i) { return maps[i].manual_category() ? std::nullopt : maps[i].variant_of; },
      [&](int64_t id) { return by_id.find(id); },
      [&](std::size_t i) -> std::optional<std::string>& { return maps[i].game_mode; });
  for (std::size_t i : rows) maps[i].detected_category = maps[i].game_mode;
}

}  // namespace

// Appends to the record and only ever raises `favorite`, so it expects a record whose playlists
// are not filled in yet. The sort by position, then id, gives the same order as `apply_playlists`
// over the full list.
Status playlists_of(Conn& c, MapRecord& m) {
  VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT p.id, p.is_favorites FROM playlist_maps pm "
                                   "JOIN playlists p ON p.id = pm.playlist_id WHERE pm.map_id = ?1 "
                                   "ORDER BY p.position, p.id, pm.position"));
  VT_TRY(st.bind_all(m.id));
  return st.each([&](Stmt& s) {
    m.playlist_ids.push_back(s.col_int(0));
    if (s.col_int(1) != 0) m.favorite = true;
  });
}

// Walks the playlists in the order given, which becomes the order of each record's `playlist_ids`.
// Members for which `record` yields null are skipped.
void apply_playlists(const std::vector<PlaylistInfo>& playlists, const std::function<MapRecord*(int64_t)>& record) {
  for (const auto& p : playlists) {
    for (int64_t mid : p.map_ids) {
      MapRecord* m = record(mid);
      if (!m) continue;
      m->playlist_ids.push_back(p.id);
      if (p.is_favorites) m->favorite = true;
    }
  }
}

// Every record of the library in list order, derived from the tables alone.
// Each record depends on the others through the list order, the category a
// variant inherits, the variant counts and suggestions and the in-game
// names, which collide across the whole library (the keeper of a shared
// name going by list order).
Result<Derivation> derive_all(Conn& c) {
  Derivation d;
  VT_TRY_ASSIGN(d.table, category_keywords(c));
  naming::CategoryIndex index(d.table);
  VT_TRY(read_rows(c, index, std::nullopt, d.maps, d.dismissed));
  // Keeps each record's own category, index for index, before the next step overwrites variants
  // with their base's.
  d.own_modes.reserve(d.maps.size());
  for (const auto& m : d.maps) d.own_modes.push_back(m.game_mode);

  // Holds positions in `d.maps`, so the vector must not be reordered or resized from here on.
  const IdIndex by_id(d.maps);
  variants_take_base_categories(d.maps, by_id);
  // Stems contain the category, hence after the inheritance step. The rules keep views into the
  // records' display names, which must stay unchanged until the in-game names are built.
  const std::vector<StemPrep> preps = stems_of(d.maps, d.table);
  VT_TRY_ASSIGN(std::vector<PlaylistInfo> playlists, list_playlists(c));
  apply_playlists(playlists, [&](int64_t id) -> MapRecord* {
    auto at = by_id.find(id);
    return at ? &d.maps[*at] : nullptr;
  });
  variant_steps(d.maps, by_id, d.dismissed);

  VT_TRY_ASSIGN(d.options, get_naming_options(c));
  VT_TRY_ASSIGN(d.stored, stored_version_names(c));
  // File names are moved out of the records during this call and are back when it returns;
  // `propose` reads them, so it has to come later.
  auto names = in_game_names_lending(d.maps, preps, d.options, d.stored);
  for (auto& m : d.maps) {
    if (auto it = names.find(m.id); it != names.end()) m.pubg_filename = std::move(it->second);
    // Needs the `pubg_filename` assigned just above, since most statuses build the proposal from
    // it.
    propose(m);
  }
  return d;
}

Result<std::vector<MapRecord>> derive_maps(Conn& c) {
  VT_TRY_ASSIGN(Derivation d, derive_all(c));
  // A member is not moved implicitly on return; without the move the whole vector would be copied.
  return std::move(d.maps);
}

Result<std::vector<MapRecord>> load_maps(Conn& c) {
  VT_TRY_ASSIGN(const DerivedLibrary* lib, derived_library(c));
  std::vector<MapRecord> out;
  out.reserve(lib->records().size());
  for (const MapRecord* m : lib->records()) out.push_back(*m);
  return out;
}

Result<std::vector<MapRecord>> list_maps(Db& db) {
  return db.with([](Conn& c) { return load_maps(c); });
}

Result<std::vector<MapRecord>> get_maps(Db& db, const std::vector<int64_t>& ids) {
  return db.with([&](Conn& c) -> Result<std::vector<MapRecord>> {
    VT_TRY_ASSIGN(const DerivedLibrary* lib, derived_library(c));
    std::vector<MapRecord> out;
    std::unordered_set<int64_t> seen;
    // Ids 7, 7, 9 with no map 9 give one record.
    for (int64_t id : ids)
      if (const MapRecord* m = lib->find(id); m && seen.insert(id).second) out.push_back(*m);
    return out;
  });
}

Result<std::optional<MapRecord>> get_map(Conn& c, int64_t id) {
  VT_TRY_ASSIGN(const DerivedLibrary* lib, derived_library(c));
  const MapRecord* m = lib->find(id);
  // An unknown id is a success holding nothing, which keeps it distinct from a failed read.
  if (!m) return std::optional<MapRecord>{};
  return std::optional<MapRecord>(*m);
}

Result<std::optional<MapRecord>> get_map(Db& db, int64_t id) {
  return db.with([id](Conn& c) { return get_map(c, id); });
}

Result<std::vector<PlaylistInfo>> list_playlists(Conn& c) {
  std::vector<PlaylistInfo> out;
  std::unordered_map<int64_t, std::size_t> by_id;
  {
    VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT id, name, position, active, is_favorites, theme_category_id, "
                                     "collection_id FROM playlists ORDER BY position, id"));
    VT_TRY(st.each([&](Stmt& s) {
      PlaylistInfo p;
      p.id = s.col_int(0);
      p.name = s.col_text(1);
      p.position = s.col_int(2);
      p.active = s.col_int(3) != 0;
      p.is_favorites = s.col_int(4) != 0;
      p.theme_category_id = s.col_opt_int(5);
      p.collection_id = s.col_opt_int(6);
      // Taken before the push, the size is the index the playlist is about to get: 0 for the
      // first.
      by_id.emplace(p.id, out.size());
      out.push_back(std::move(p));
    }));
  }
  VT_TRY_ASSIGN(auto archived, archived_playlist_ids(c));
  VT_TRY_ASSIGN(auto quick, playlist_id_from_setting(c));
  for (auto& p : out) {
    p.archived = archived.count(p.id) > 0;
    // With no quick playlist set, the mark stays false everywhere.
    p.is_quick = quick && *quick == p.id;
  }
  // The primary key's index gives the first sort key only, and reading the
  // position through it looks up every row; one pass over the table and a
  // sort of the small rows costs less.
  VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT playlist_id, map_id FROM playlist_maps NOT INDEXED "
                                   "ORDER BY playlist_id, position, map_id"));
  VT_TRY(st.each([&](Stmt& s) {
    // Rows arrive grouped by playlist id, not in list order, so each finds its playlist through
    // the index; rows of unlisted playlists are dropped.
    if (auto it = by_id.find(s.col_int(0)); it != by_id.end()) out[it->second].map_ids.push_back(s.col_int(1));
  }));
  return out;
}

Result<std::vector<PlaylistInfo>> list_playlists(Db& db) {
  return db.with([](Conn& c) { return list_playlists(c); });
}

Result<PubgSelection> pubg_selection(Conn& c) {
  VT_TRY_ASSIGN(auto cats, pubg_categories(c));
  PubgSelection sel;
  if (!cats.empty()) {
    sel.kind = PubgSelection::Kind::Categories;
    sel.categories = std::move(cats);
    return sel;
  }
  VT_TRY_ASSIGN(auto lists, list_playlists(c));
  // The list is sorted by position, then id: with active playlists at positions 1 and 3, the one
  // at 1 wins.
  for (const auto& p : lists) {
    if (p.active) {
      sel.kind = PubgSelection::Kind::Playlist;
      sel.playlist_id = p.id;
      return sel;
    }
  }
  return sel;
}

Result<std::unordered_map<int64_t, std::string>> pubg_file_names(Conn& c, const std::vector<MapRecord>& maps) {
  return pubg_file_names(c, maps, {}, {});
}

Result<std::unordered_map<int64_t, std::string>> pubg_file_names(Conn& c, const std::vector<MapRecord>& maps,
                                                                 const std::vector<naming::NameRequest>& added,
                                                                 naming::StoredNames taken) {
  VT_TRY_ASSIGN(naming::KeywordTable table, category_keywords(c));
  VT_TRY_ASSIGN(naming::NamingOptions options, get_naming_options(c));
  VT_TRY_ASSIGN(naming::StoredNames stored, stored_version_names(c));
  // `taken` came by value, so the caller's set is untouched by the merge.
  taken.merge(stored);
  return in_game_names_of(maps, added, table, options, taken);
}

}  // namespace vantrel::db
