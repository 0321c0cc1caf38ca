/*
 * Keeps three records of a map's pictures in step: the list order in `position`, the `is_primary`
 * mark and the path copied into `maps.thumbnail_path`. Inserting, choosing a primary, reordering
 * and deleting each begin a transaction, do their lookups and writes inside it and commit last, so
 * a refusal on the way leaves no half-made change. The small helpers for positions, mark and
 * thumbnail open no transaction and count on the caller's. Reads sort by `position` and then `id`,
 * and the writers number the list from that same order.
 */
#include "db/screenshots.hpp"

#include <algorithm>

namespace vantrel::db {

namespace {

Error picture_not_found(int64_t id) {
  std::string n = std::to_string(id);
  return Error::user("Bild " + n + " nicht gefunden.", "Image " + n + " not found.");
}

// The primary mark moves to `id` in the two steps the partial unique index
// allows: the old mark goes first.
Status mark_primary(Conn& c, int64_t map_id, int64_t id) {
  // Between these two statements the map has no primary row, so both belong in one transaction.
  VT_TRY(c.run("UPDATE screenshots SET is_primary = 0 WHERE map_id = ?1 AND is_primary = 1", map_id));
  return c.run("UPDATE screenshots SET is_primary = 1 WHERE id = ?1", id);
}

// No path stores NULL, as after the last picture is deleted. The map's `updated_at` moves along
// with the thumbnail.
Status set_thumbnail(Conn& c, int64_t map_id, std::optional<std::string_view> path) {
  return c.run("UPDATE maps SET thumbnail_path = ?1, updated_at = datetime('now') WHERE id = ?2", path, map_id);
}

}  // namespace

ScreenshotOrigin origin_from_text(std::string_view text) {
  return text == "own" ? ScreenshotOrigin::Own : ScreenshotOrigin::External;
}

const char* origin_text(ScreenshotOrigin origin) { return origin == ScreenshotOrigin::Own ? "own" : "external"; }

std::optional<ScreenshotFit> fit_from_text(std::string_view text) {
  if (text == "fill") return ScreenshotFit::Fill;
  if (text == "whole") return ScreenshotFit::Whole;
  return std::nullopt;
}

const char* fit_text(ScreenshotFit fit) { return fit == ScreenshotFit::Fill ? "fill" : "whole"; }

Error map_gone() { return Error::user("Die Map gibt es nicht mehr.", "The map no longer exists."); }

Status check_map_exists(Conn& c, int64_t map_id) {
  VT_TRY_ASSIGN(bool exists, c.exists("SELECT 1 FROM maps WHERE id = ?1", map_id));
  if (!exists) return map_gone();
  return {};
}

// The lookup comes first, so adding the same path to a map twice gives the first row's id both
// times and writes nothing the second time.
Result<int64_t> insert_screenshot(Conn& c, int64_t map_id, std::string_view path, ScreenshotOrigin origin) {
  VT_TRY_ASSIGN(Tx tx, c.begin());
  VT_TRY_ASSIGN(auto existing, c.query_opt_int("SELECT id FROM screenshots WHERE map_id = ?1 AND path = ?2", map_id, path));
  if (existing) {
    // Nothing was written; the commit only ends the transaction.
    VT_TRY(tx.commit());
    return *existing;
  }
  // A map deleted since the caller looked gets the same answer as before,
  // not the foreign key's database error.
  VT_TRY(check_map_exists(c, map_id));
  VT_TRY_ASSIGN(bool has_primary, c.exists("SELECT 1 FROM screenshots WHERE map_id = ?1 AND is_primary = 1", map_id));
  // The new position is worked out inside the insert itself. Without rows MAX is NULL and COALESCE
  // gives 0; with positions 0, 1 and 4 the new row gets 5, so gaps left by deletions are not
  // filled.
  VT_TRY(c.run("INSERT INTO screenshots (map_id, path, is_primary, origin, position) VALUES (?1, ?2, ?3, ?4, "
               "(SELECT COALESCE(MAX(position) + 1, 0) FROM screenshots WHERE map_id = ?1))",
               map_id, path, !has_primary, origin_text(origin)));
  // Read right after the insert, because a later insert on this connection would replace it.
  int64_t id = c.last_insert_rowid();
  if (!has_primary) VT_TRY(set_thumbnail(c, map_id, path));
  VT_TRY(tx.commit());
  return id;
}

Result<std::vector<Screenshot>> list_screenshots_of_map(Conn& c, int64_t map_id) {
  // The column order here fixes the numbers used in the reader below; change both together. Equal
  // positions are told apart by `id`.
  VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT id, map_id, path, is_primary, origin, added_at, fit FROM screenshots "
                                   "WHERE map_id = ?1 ORDER BY position, id",
                                   map_id));
  std::vector<Screenshot> out;
  VT_TRY(st.each([&](Stmt& r) {
    Screenshot s;
    s.id = r.col_int(0);
    s.map_id = r.col_int(1);
    s.path = r.col_text(2);
    s.is_primary = r.col_int(3) != 0;
    s.origin = origin_from_text(r.col_text(4));
    s.added_at = r.col_text(5);
    // NULL and an unknown text both leave `fit` empty, so a reader cannot tell them apart.
    if (!r.is_null(6)) s.fit = fit_from_text(r.col_text(6));
    out.push_back(std::move(s));
  }));
  return out;
}

Result<std::vector<Screenshot>> list_screenshots_of_map(Db& db, int64_t map_id) {
  return db.with([&](Conn& c) { return list_screenshots_of_map(c, map_id); });
}

Result<std::pair<int64_t, std::string>> screenshot_map_and_path(Conn& c, int64_t id) {
  VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT map_id, path FROM screenshots WHERE id = ?1", id));
  VT_TRY_ASSIGN(bool row, st.step());
  if (!row) return picture_not_found(id);
  return std::pair<int64_t, std::string>{st.col_int(0), st.col_text(1)};
}

// Sorts like `list_screenshots_of_map`, so an index in the result is the picture's place in the
// list. `set_primary_screenshot` needs this to keep the other pictures in their order.
Result<std::vector<int64_t>> screenshot_ids_of_map(Conn& c, int64_t map_id) {
  VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT id FROM screenshots WHERE map_id = ?1 ORDER BY position, id", map_id));
  std::vector<int64_t> ids;
  VT_TRY(st.each([&](Stmt& r) { ids.push_back(r.col_int(0)); }));
  return ids;
}

// Updates by id alone and does not check which map a picture belongs to; the callers make sure of
// that. It needs their transaction too, or a failure midway would leave the list partly
// renumbered.
Status set_screenshot_positions(Conn& c, const std::vector<int64_t>& ids) {
  VT_TRY_ASSIGN(Stmt st, c.prepare("UPDATE screenshots SET position = ?1 WHERE id = ?2"));
  for (size_t i = 0; i < ids.size(); ++i) {
    // SQLite takes new bindings only on a statement that has been reset after its last run.
    VT_TRY(st.reset());
    VT_TRY(st.bind_all(static_cast<int64_t>(i), ids[i]));
    VT_TRY(st.run());
  }
  return {};
}

Result<std::optional<std::pair<int64_t, std::string>>> first_screenshot_of_map(Conn& c, int64_t map_id) {
  VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT id, path FROM screenshots WHERE map_id = ?1 ORDER BY position, id LIMIT 1",
                                   map_id));
  VT_TRY_ASSIGN(bool row, st.step());
  if (!row) return std::optional<std::pair<int64_t, std::string>>{};
  return std::optional<std::pair<int64_t, std::string>>{{st.col_int(0), st.col_text(1)}};
}

Result<bool> screenshot_path_in_use(Conn& c, std::string_view path) {
  return c.exists("SELECT 1 FROM screenshots WHERE path = ?1", path);
}

Status set_primary_screenshot(Conn& c, int64_t id) {
  VT_TRY_ASSIGN(Tx tx, c.begin());
  VT_TRY_ASSIGN(auto owner, screenshot_map_and_path(c, id));
  const auto& [map_id, path] = owner;
  VT_TRY_ASSIGN(auto ids, screenshot_ids_of_map(c, map_id));
  // Taking the id out and putting it in front keeps the others in order: 4, 7, 9 with 9 chosen
  // becomes 9, 4, 7 at positions 0, 1, 2.
  std::erase(ids, id);
  ids.insert(ids.begin(), id);
  VT_TRY(set_screenshot_positions(c, ids));
  VT_TRY(mark_primary(c, map_id, id));
  VT_TRY(set_thumbnail(c, map_id, path));
  return tx.commit();
}

Status reorder_screenshots(Conn& c, int64_t map_id, const std::vector<int64_t>& ids) {
  VT_TRY_ASSIGN(Tx tx, c.begin());
  VT_TRY_ASSIGN(auto current, screenshot_ids_of_map(c, map_id));
  // Sorted copies are compared, so `ids` itself keeps the wanted order. With pictures 4, 7, 9 the
  // list 9, 4, 7 passes, while 4, 7, 7 or one with another map's picture is refused.
  auto wanted = ids;
  std::sort(current.begin(), current.end());
  std::sort(wanted.begin(), wanted.end());
  if (current != wanted) {
    return Error::user("Die Bilder haben sich inzwischen geändert – bitte noch einmal.",
                       "The images have changed in the meantime — please try again.");
  }
  VT_TRY(set_screenshot_positions(c, ids));
  // An empty list gets this far only for a map without pictures; there is then nothing to mark and
  // the thumbnail stays as it is.
  if (!ids.empty()) {
    VT_TRY(mark_primary(c, map_id, ids.front()));
    VT_TRY(c.run("UPDATE maps SET thumbnail_path = (SELECT path FROM screenshots WHERE id = ?1), "
                 "updated_at = datetime('now') WHERE id = ?2",
                 ids.front(), map_id));
  }
  return tx.commit();
}

Status set_screenshot_fit(Conn& c, int64_t id, std::optional<ScreenshotFit> fit) {
  // Looked up only for its error: an UPDATE that matches no row succeeds in SQLite.
  VT_TRY(screenshot_map_and_path(c, id));
  std::optional<std::string_view> text;
  if (fit) text = fit_text(*fit);
  return c.run("UPDATE screenshots SET fit = ?1 WHERE id = ?2", text, id);
}

Status set_screenshot_origin(Conn& c, int64_t id, ScreenshotOrigin origin) {
  VT_TRY(c.run("UPDATE screenshots SET origin = ?1 WHERE id = ?2", origin_text(origin), id));
  // SQLite counts matched rows even when the value stays the same, so 0 means that the id does not
  // exist.
  if (c.changes() == 0) return picture_not_found(id);
  return {};
}

Result<DeletedScreenshot> delete_screenshot_row(Conn& c, int64_t id) {
  VT_TRY_ASSIGN(Tx tx, c.begin());
  VT_TRY_ASSIGN(auto owner, screenshot_map_and_path(c, id));
  auto& [map_id, path] = owner;
  // Must be read before the row is gone.
  VT_TRY_ASSIGN(bool was_primary, c.exists("SELECT 1 FROM screenshots WHERE id = ?1 AND is_primary = 1", id));
  VT_TRY(c.run("DELETE FROM screenshots WHERE id = ?1", id));
  if (was_primary) {
    // Asked after the DELETE, so the answer cannot be the deleted picture. Its mark went with it,
    // so the new one can be set without clearing an old one first.
    VT_TRY_ASSIGN(auto next, first_screenshot_of_map(c, map_id));
    if (next) VT_TRY(c.run("UPDATE screenshots SET is_primary = 1 WHERE id = ?1", next->first));
    std::optional<std::string_view> thumbnail;
    if (next) thumbnail = next->second;
    VT_TRY(set_thumbnail(c, map_id, thumbnail));
  }
  // Also asked after the DELETE, so that only other rows count, those of other maps included.
  VT_TRY_ASSIGN(bool in_use, screenshot_path_in_use(c, path));
  VT_TRY(tx.commit());
  return DeletedScreenshot{std::move(path), in_use};
}

}  // namespace vantrel::db
