/*
 * Runs one list of the maps through the steps that give names, categories, groups and the playlist
 * offer, then writes the result as JSON. Every step gets the list read at the start, so all of
 * them judge the same maps. `analysis_json` works from the finished record alone and needs no
 * catalog.
 */
#include "cleanup/analysis.hpp"

#include <algorithm>

#include "cleanup/analysis_steps.hpp"
#include "db/db.hpp"
#include "db/map_record.hpp"

namespace vantrel::cleanup {

namespace {

// The favourites step with a first playlist is worth offering when a map is
// in the game's reach and the user has no playlist of their own yet.
Result<bool> first_playlist(db::Db& db, const std::vector<db::MapRecord>& maps) {
  const bool playable = std::any_of(maps.begin(), maps.end(), [](const db::MapRecord& m) {
    return m.status == db::MapStatus::Installed && !m.standby;
  });
  if (!playable) return false;
  VT_TRY_ASSIGN(auto playlists, db::list_playlists(db));
  // Favourites and quick playlists do not count as the user's own; with no playlists at all
  // `all_of` is true, so the step is offered.
  return std::all_of(playlists.begin(), playlists.end(),
                     [](const db::PlaylistInfo& p) { return p.is_favorites || p.is_quick; });
}

}  // namespace

Result<Analysis> cleanup_analysis(db::Db& db) {
  VT_TRY_ASSIGN(const std::vector<db::MapRecord> maps, db::list_maps(db));
  VT_TRY_ASSIGN(const naming::KeywordTable table, db.category_keywords());
  Analysis a;
  VT_TRY_ASSIGN(a.names, analysis::name_rows(db, maps, table));
  VT_TRY_ASSIGN(const std::vector<db::Category> categories, db::list_categories(db));
  // Needs the finished name rows: a map with a row there is matched by its proposed display name,
  // not its stored one.
  a.categories = analysis::category_rows(maps, a.names, categories);
  // Standby maps count here, though `first_playlist` leaves them out.
  a.map_count = static_cast<uint64_t>(std::count_if(
      maps.begin(), maps.end(), [](const db::MapRecord& m) { return m.status == db::MapStatus::Installed; }));
  VT_TRY_ASSIGN(a.groups, analysis::group_rows(db, maps));
  VT_TRY_ASSIGN(a.first_playlist, first_playlist(db, maps));
  return a;
}

const char* group_kind_text(GroupKind k) {
  switch (k) {
    case GroupKind::Version: return "version";
    case GroupKind::Fix: return "fix";
    case GroupKind::Variant: return "variant";
    case GroupKind::Duplicate: return "duplicate";
  }
  return "version";
}

namespace {

// Written by hand: ten thousand rows of a dozen keys each, in their order.
class Writer {
 public:
  std::string out;
  // An object's brace is written by its first key, and later keys put a comma instead; `first_`
  // says which of the two is due.
  void key(const char* k) {
    out += first_ ? '{' : ',';
    first_ = false;
    db::append_json_string(out, k);
    out += ':';
  }
  void text(const char* k, std::string_view v) {
    key(k);
    db::append_json_string(out, v);
  }
  // An absent value still writes its key, so the rows of a list share the same keys, and null
  // stays distinct from an empty text.
  void opt(const char* k, const std::optional<std::string>& v) {
    key(k);
    if (v) db::append_json_string(out, *v);
    else out += "null";
  }
  void flag(const char* k, bool v) {
    key(k);
    out += v ? "true" : "false";
  }
  void number(const char* k, int64_t v) {
    key(k);
    out += std::to_string(v);
  }
  // An object that got no key was never opened, so both braces are written here.
  void end() {
    out += first_ ? "{}" : "}";
    first_ = true;
  }
  template <class T, class F>
  void list(const char* k, const std::vector<T>& rows, F&& row) {
    key(k);
    out += '[';
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i) out += ',';
      first_ = true;
      row(rows[i]);
      end();
    }
    out += ']';
    // Back in the enclosing object, which already holds this list's key. One flag thus serves both
    // levels: after {"names":[{"mapId":7}] the next key starts with a comma, also when the list
    // was empty.
    first_ = false;
  }

 private:
  bool first_ = true;
};

}  // namespace

std::string analysis_json(const Analysis& a) {
  Writer w;
  w.number("mapCount", static_cast<int64_t>(a.map_count));
  w.list("names", a.names, [&](const NameRow& r) {
    w.number("mapId", r.map_id);
    w.text("currentFilename", r.current_filename);
    w.text("displayName", r.display_name);
    w.opt("version", r.version);
    w.opt("creator", r.creator);
    w.opt("category", r.category);
    w.text("proposedFilename", r.proposed_filename);
    w.flag("sure", r.sure);
    w.flag("checked", r.checked);
    w.opt("reason", r.reason);
    w.opt("storedName", r.stored_name);
    w.opt("storedVersion", r.stored_version);
    w.opt("storedCreator", r.stored_creator);
  });
  w.list("categories", a.categories, [&](const CategoryRow& r) {
    w.number("mapId", r.map_id);
    w.text("name", r.name);
    w.opt("suggested", r.suggested);
    w.opt("similarTo", r.similar_to);
    w.opt("nameContains", r.name_contains);
    w.opt("preselected", r.preselected);
  });
  w.list("groups", a.groups, [&](const GroupRow& r) {
    w.text("kind", std::string_view(group_kind_text(r.kind)));
    w.number("keepId", r.keep_id);
    w.text("keepName", r.keep_name);
    w.text("keepFilename", r.keep_filename);
    w.opt("keepLabel", r.keep_label);
    w.number("otherId", r.other_id);
    w.text("otherName", r.other_name);
    w.text("otherFilename", r.other_filename);
    w.opt("otherLabel", r.other_label);
    w.opt("variantLabel", r.variant_label);
    w.flag("archiveOriginal", r.archive_original);
  });
  w.flag("firstPlaylist", a.first_playlist);
  w.end();
  // A member of a local is not moved implicitly on return; without the move the whole text would
  // be copied.
  return std::move(w.out);
}

}  // namespace vantrel::cleanup
