#include "db/map_record.hpp"

#include <unordered_set>

#include "db/categories.hpp"
#include "db/id_index.hpp"
#include "db/map_category.hpp"
#include "db/map_names.hpp"
#include "db/map_rows.hpp"
#include "db/naming_options.hpp"
#include "db/settings.hpp"
#include "db/variant_suggestions.hpp"

namespace vantrel::db {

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

std::string_view MapRecord::filename_without_prefix() const {
  std::string_view f = filename;
  if (pubg_prefix && f.substr(0, pubg_prefix->size()) == *pubg_prefix) f.remove_prefix(pubg_prefix->size());
  return f;
}

namespace {

// Variants take their base's category as mapped from the base's own row,
// shown as their detected one too.
void variants_take_base_categories(std::vector<MapRecord>& maps, const IdIndex& by_id) {
  const auto rows = take_base_categories(
      maps.size(),
      [&](std::size_t i) { return maps[i].manual_category() ? std::nullopt : maps[i].variant_of; },
      [&](int64_t id) { return by_id.find(id); },
      [&](std::size_t i) -> std::optional<std::string>& { return maps[i].game_mode; });
  for (std::size_t i : rows) maps[i].detected_category = maps[i].game_mode;
}

// The playlists of one map in playlist list order, and whether one of them is
// the favourites: what the listing's playlist step gives that map.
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

// Whether the map `id` wants a variant suggestion, from its own row and its
// base's: its stem needs no other map. False for an id without map.
Result<bool> suggestion_wanted(Conn& c, const naming::CategoryIndex& index, const naming::KeywordTable& table,
                               int64_t id) {
  std::vector<MapRecord> maps;
  std::unordered_set<int64_t> dismissed;
  VT_TRY_ASSIGN(Stmt st, c.prepare(std::string(kNameQuery) + " WHERE id = ?1 OR id = "
                                   "(SELECT variant_of FROM maps WHERE id = ?1)"));
  VT_TRY(st.bind_all(id));
  std::optional<std::string> hint;
  VT_TRY(st.each([&](Stmt& s) { return name_fields_from_row(s, index, maps.emplace_back(), hint); }));
  VT_TRY_ASSIGN(Stmt own, c.prepare("SELECT status, variant_hint_dismissed FROM maps WHERE id = ?1"));
  VT_TRY(own.bind_all(id));
  VT_TRY_ASSIGN(bool found, own.step());
  if (!found) return false;
  const MapStatus status = status_of(own.col_text(0)).value_or(MapStatus::Installed);
  if (own.col_int(1) != 0) dismissed.insert(id);
  VT_TRY(own.reset());
  const IdIndex by_id(maps);
  variants_take_base_categories(maps, by_id);
  stems_of(maps, table);
  MapRecord& m = maps[*by_id.find(id)];
  m.status = status;
  return wants_suggestion(m, dismissed);
}

// How much of the library a derivation reads in full.
enum class Scope {
  All,        // the listing: every record
  OneMap,     // one record; the others only by their name fields
  OneOfAll,   // one record, derived from every record in full
};

// The records of the listing, or the one record of `only`. That record
// depends on the others through the list order, the category a variant
// inherits and the in-game names, which collide across the whole library
// (the keeper of a shared name going by list order): those steps run over
// every map. The playlists and the variant steps run for that map alone,
// unless it wants a suggestion, whose candidates are all maps in full.
Result<std::vector<MapRecord>> derive_maps(Conn& c, Scope scope, std::optional<int64_t> only) {
  VT_TRY_ASSIGN(naming::KeywordTable table, category_keywords(c));
  naming::CategoryIndex index(table);
  if (scope == Scope::OneMap) {
    VT_TRY_ASSIGN(bool wants, suggestion_wanted(c, index, table, *only));
    if (wants) scope = Scope::OneOfAll;
  }

  std::vector<MapRecord> maps;
  std::unordered_set<int64_t> dismissed;
  VT_TRY(read_rows(c, index, scope == Scope::OneMap ? only : std::nullopt, maps, dismissed));

  const IdIndex by_id(maps);
  std::optional<std::size_t> target;
  if (only) {
    target = by_id.find(*only);
    if (!target) return std::vector<MapRecord>{};
  }
  variants_take_base_categories(maps, by_id);
  const std::vector<StemPrep> preps = stems_of(maps, table);

  const bool every_map = !target || wants_suggestion(maps[*target], dismissed);
  // Decided up front from the map's own rows; should the full rows say
  // otherwise, the answer is derived from every map in full.
  if (every_map && scope == Scope::OneMap) return derive_maps(c, Scope::OneOfAll, only);
  if (!every_map) {
    MapRecord& m = maps[*target];
    VT_TRY(playlists_of(c, m));
    VT_TRY_ASSIGN(int64_t variants, c.query_int("SELECT COUNT(*) FROM maps WHERE variant_of = ?1 "
                                                "AND status IS NOT 'trashed'", m.id));
    m.variant_count = static_cast<uint64_t>(variants);
  } else {
    // Playlists, in list order.
    VT_TRY_ASSIGN(std::vector<PlaylistInfo> playlists, list_playlists(c));
    for (const auto& p : playlists) {
      for (int64_t mid : p.map_ids) {
        auto at = by_id.find(mid);
        if (!at) continue;
        maps[*at].playlist_ids.push_back(p.id);
        if (p.is_favorites) maps[*at].favorite = true;
      }
    }
    variant_steps(maps, by_id, dismissed);
  }

  VT_TRY_ASSIGN(naming::NamingOptions options, get_naming_options(c));
  VT_TRY_ASSIGN(naming::StoredNames stored, stored_version_names(c));
  auto names = in_game_names_lending(maps, preps, options, stored);
  auto finish = [&](MapRecord& m) {
    if (auto it = names.find(m.id); it != names.end()) m.pubg_filename = std::move(it->second);
    propose(m);
  };
  if (!target) {
    for (auto& m : maps) finish(m);
    return maps;
  }
  std::vector<MapRecord> one;
  one.push_back(std::move(maps[*target]));
  finish(one.front());
  return one;
}

}  // namespace

Result<std::vector<MapRecord>> load_maps(Conn& c) { return derive_maps(c, Scope::All, std::nullopt); }

Result<std::vector<MapRecord>> list_maps(Db& db) {
  return db.with([](Conn& c) { return load_maps(c); });
}

Result<std::optional<MapRecord>> get_map(Conn& c, int64_t id) {
  VT_TRY_ASSIGN(auto maps, derive_maps(c, Scope::OneMap, id));
  if (maps.empty()) return std::optional<MapRecord>{};
  return std::optional<MapRecord>(std::move(maps.front()));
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
      by_id.emplace(p.id, out.size());
      out.push_back(std::move(p));
    }));
  }
  VT_TRY_ASSIGN(auto archived, archived_playlist_ids(c));
  VT_TRY_ASSIGN(auto quick, playlist_id_from_setting(c));
  for (auto& p : out) {
    p.archived = archived.count(p.id) > 0;
    p.is_quick = quick && *quick == p.id;
  }
  // The primary key's index gives the first sort key only, and reading the
  // position through it looks up every row; one pass over the table and a
  // sort of the small rows costs less.
  VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT playlist_id, map_id FROM playlist_maps NOT INDEXED "
                                   "ORDER BY playlist_id, position, map_id"));
  VT_TRY(st.each([&](Stmt& s) {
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
  taken.merge(stored);
  return in_game_names_of(maps, added, table, options, taken);
}

}  // namespace vantrel::db
