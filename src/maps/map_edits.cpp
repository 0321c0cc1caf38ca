/*
 * Applies edits of map records to the catalog, checking links and ratings before the first
 * statement runs. The name preview performs the real row update inside a savepoint and reads the
 * resulting name back, so it follows the same rules as a saved edit. Linking a variant is the one
 * edit that may touch a file: the link is stored first and the rename comes second, so a failed
 * rename leaves the link in place.
 */
#include "maps/map_edits.hpp"

#include <fmt/format.h>

#include "core/logging.hpp"
#include "db/db.hpp"
#include "db/map_record.hpp"
#include "db/settings.hpp"
#include "maps/rename.hpp"
#include "inbox/source.hpp"

namespace vantrel::edits {
namespace fs = std::filesystem;
namespace {

// A present source link checked and trimmed (blank: none) before the
// catalog is touched.
Status clean_link(db::MapMetadataUpdate& u) {
  if (!u.source_url) return {};
  VT_TRY_ASSIGN(u.source_url, source::validate_source_link(*u.source_url));
  return {};
}

}  // namespace

bool categories_selected_for_pubg(db::Db& db) {
  auto names = db.with([](db::Conn& c) { return db::pubg_categories(c); });
  // An empty list and a failed read both answer false.
  return names && !names->empty();
}

Status update_map_metadata(db::Db& db, int64_t map_id, db::MapMetadataUpdate update) {
  // `update` is this function's own copy, so trimming the link does not alter the caller's record.
  VT_TRY(clean_link(update));
  return db.with([&](db::Conn& c) { return db::save_map_fields(c, map_id, update); });
}

Result<std::string> preview_map_name(db::Db& db, int64_t map_id, db::MapMetadataUpdate update) {
  VT_TRY(clean_link(update));
  return db.with([&](db::Conn& c) -> Result<std::string> {
    VT_TRY_ASSIGN(db::PreparedFields f, db::prepare_map_fields(c, update));
    // The savepoint is rolled back when it goes out of scope, whatever
    // happened inside: the preview never leaves a change behind.
    VT_TRY_ASSIGN(db::Savepoint sp, c.savepoint("name_preview"));
    // The proposed name comes with the record when it is read, so the row has to be changed first.
    // get_map uses the same connection and therefore sees the change before any commit.
    VT_TRY(db::update_map_row(c, map_id, update, f.tags_json, f.category));
    VT_TRY_ASSIGN(auto map, db::get_map(c, map_id));
    if (!map) return rename::map_gone_error();
    return map->proposed_filename;
  });
}

Status set_map_rating(db::Db& db, const std::vector<int64_t>& map_ids, std::optional<int64_t> rating) {
  // 0 and 6 are refused; no rating at all passes and is stored as NULL.
  if (rating && (*rating < 1 || *rating > 5)) return Error::user("Bewertung: 1 bis 5 Sterne.", "Rating: 1 to 5 stars.");
  return db.with([&](db::Conn& c) -> Status {
    // One transaction spans all ids, so an error part way returns before the commit. An id without
    // a map matches no row and is not an error.
    VT_TRY_ASSIGN(db::Tx tx, c.begin());
    for (int64_t id : map_ids)
      VT_TRY(c.run("UPDATE maps SET rating = ?1, updated_at = datetime('now') WHERE id = ?2", rating, id));
    return tx.commit();
  });
}

Status remove_map_tag(db::Db& db, const std::vector<int64_t>& map_ids, std::string_view tag) {
  return db.with([&](db::Conn& c) { return db::remove_tag(c, map_ids, tag); });
}

Result<std::string> set_map_variant(db::Db& db, const fs::path& ugc, int64_t map_id, const db::VariantUpdate& update) {
  VT_TRY(db.with([&](db::Conn& c) { return db::set_map_variant(c, map_id, update); }));
  VT_TRY_ASSIGN(auto map, db::get_map(db, map_id));
  if (!map) return rename::map_gone_error();
  // Maps that are not installed, or already carry the proposed name, are done once the link is
  // stored.
  if (map->status != db::MapStatus::Installed || map->proposed_filename == map->filename) return map->filename;
  auto renamed = rename::rename_after_edit(db, ugc, map_id);
  if (renamed) return std::move(renamed).value();
  // The link is already saved at this point, so returning the error would make a stored change
  // look failed.
  log::warn("quorvik_lib::rename", "Verknüpft, Datei behält ihren Namen „{}“: {}", map->filename,
            error::user_message(renamed.error()));
  return map->filename;
}

Status clear_map_variant(db::Db& db, int64_t map_id) {
  return db.with([&](db::Conn& c) {
    return c.run("UPDATE maps SET variant_label = NULL, variant_fix = 0, variant_of = NULL, "
                 "variant_base_version_id = NULL, variant_hint_dismissed = 1, updated_at = datetime('now') "
                 "WHERE id = ?1",
                 map_id);
  });
}

Status confirm_variant_current(db::Db& db, int64_t map_id) {
  return db.with([&](db::Conn& c) -> Status {
    // The base becomes the version that is current for the linked original at this moment.
    VT_TRY(c.run("UPDATE maps SET variant_base_version_id = (SELECT v.id FROM map_versions v "
                 "WHERE v.map_id = maps.variant_of AND v.is_current = 1) WHERE id = ?1 AND variant_of IS NOT NULL",
                 map_id));
    // Must directly follow the update, as another statement would replace the count. Zero covers
    // both an unknown id and a map without a link.
    if (c.changes() == 0)
      return Error::user("Diese Map ist keine verknüpfte Variante.", "This map is not a linked variant.");
    return {};
  });
}

}  // namespace vantrel::edits
