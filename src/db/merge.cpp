/*
 * Turns the planned merge of two map rows into database changes, and takes a plain merge back.
 * Pure helpers compare the two maps' values, tags and playlist memberships and yield what the kept
 * map gains. The merge functions write those results and hand over pictures, versions and variants
 * with statements that name the old owner in their WHERE clause, so a row that has moved on since
 * planning is passed over. The revert runs the same moves the other way. Both merges and the
 * revert open their own transaction, while the shared helpers rely on their caller's.
 */
#include "db/merge.hpp"

#include <algorithm>
#include <limits>

#include "db/collection_links.hpp"
#include "db/map_record.hpp"
#include "db/map_rows.hpp"
#include "db/map_writes.hpp"
#include "db/settings.hpp"
#include "naming/categories.hpp"
#include "platform/text.hpp"

namespace vantrel::db {

// Column names cannot be bound as statement parameters, so the callers splice this result into
// their SQL text. The view returned points into FILL_COLUMNS, not into the argument, and so
// outlives a temporary passed in.
Result<std::string_view> fill_column(std::string_view column) {
  for (std::string_view c : FILL_COLUMNS)
    if (c == column) return c;
  std::string n(column);
  return Error::user("Unbekannte Spalte " + n + ".", "Unknown column " + n + ".");
}

Value json_to_sql_value(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null: return std::monostate{};
    case nlohmann::json::value_t::boolean: return int64_t{v.get<bool>() ? 1 : 0};
    case nlohmann::json::value_t::number_integer: return v.get<int64_t>();
    case nlohmann::json::value_t::number_unsigned: {
      // The JSON parser stores non-negative integers as unsigned, so an ordinary 5 arrives here
      // and leaves as the integer 5. Only from 9223372036854775808 (2^63) on does the value become
      // a real, which may lose its low digits.
      uint64_t u = v.get<uint64_t>();
      if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return static_cast<int64_t>(u);
      return static_cast<double>(u);
    }
    case nlohmann::json::value_t::number_float: return v.get<double>();
    case nlohmann::json::value_t::string: return v.get<std::string>();
    // Arrays and objects become compact JSON text. The replace handler matters because dump()
    // throws on invalid UTF-8 by default.
    default: return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

namespace {
bool empty_value(const nlohmann::json& row, std::string_view col) {
  auto it = row.find(std::string(col));
  if (it == row.end() || it->is_null()) return true;
  // Text of blanks only counts as empty; a number never does, so a kept rating of 0 is not filled
  // from the removed map.
  if (it->is_string()) return text::trim(it->get_ref<const std::string&>()).empty();
  return false;
}

bool has_tag_ascii(const std::vector<std::string>& tags, std::string_view t) {
  for (const auto& x : tags)
    if (naming::eq_ignore_ascii_case(x, t)) return true;
  return false;
}

// "UPDATE maps SET <col> = ?1 WHERE id = ?2" with a checked fill column.
Status write_fills(Conn& c, int64_t keep_id, const std::vector<FillEntry>& filled) {
  for (const auto& f : filled) {
    VT_TRY_ASSIGN(std::string_view col, fill_column(f.column));
    VT_TRY(c.run("UPDATE maps SET \"" + std::string(col) + "\" = ?1 WHERE id = ?2", json_to_sql_value(f.value),
                 keep_id));
  }
  return {};
}

Status write_tags(Conn& c, int64_t keep_id, std::string_view tags) {
  return c.run("UPDATE maps SET tags = ?1, updated_at = datetime('now') WHERE id = ?2", tags, keep_id);
}

Status add_memberships(Conn& c, int64_t keep_id, const std::vector<std::pair<int64_t, int64_t>>& entries) {
  for (const auto& [playlist, position] : entries)
    VT_TRY(c.run("INSERT OR IGNORE INTO playlist_maps (playlist_id, map_id, position) VALUES (?1, ?2, ?3)", playlist,
                 keep_id, position));
  return {};
}

Result<bool> has_primary(Conn& c, int64_t map_id) {
  return c.exists("SELECT 1 FROM screenshots WHERE map_id = ?1 AND is_primary = 1", map_id);
}
}  // namespace

// Takes back a fill only where the column still holds the filled value: a rating filled with 4 and
// since changed to 5 stays 5. The comparison works because the value passes through the same
// conversion as in write_fills. IS, unlike =, also matches when both sides are NULL.
Status clear_filled_values(Conn& c, int64_t keep_id, const std::vector<FillEntry>& filled) {
  for (const auto& f : filled) {
    VT_TRY_ASSIGN(std::string_view col, fill_column(f.column));
    std::string q(col);
    VT_TRY(c.run("UPDATE maps SET \"" + q + "\" = NULL WHERE id = ?1 AND \"" + q + "\" IS ?2", keep_id,
                 json_to_sql_value(f.value)));
  }
  return {};
}

std::vector<FillEntry> fill_candidates(const nlohmann::json& kept_row, const nlohmann::json& removed_row) {
  std::vector<FillEntry> out;
  for (std::string_view col : FILL_COLUMNS) {
    if (empty_value(kept_row, col) && !empty_value(removed_row, col))
      out.push_back({std::string(col), removed_row.at(std::string(col))});
  }
  return out;
}

std::vector<std::string> merged_tags(const std::vector<std::string>& kept, const std::vector<std::string>& removed) {
  std::vector<std::string> tags = kept;
  // Searching the growing list also removes repeats within `removed`: kept [Aim] and removed [aim,
  // Duel, duel] give [Aim, Duel]. The kept map's spelling wins.
  for (const auto& t : removed)
    if (!has_tag_ascii(tags, t)) tags.push_back(t);
  return tags;
}

std::vector<std::pair<int64_t, int64_t>> memberships_to_add(const std::vector<nlohmann::json>& removed_rows,
                                                            const std::vector<int64_t>& kept_playlists) {
  std::vector<std::pair<int64_t, int64_t>> out;
  for (const auto& row : removed_rows) {
    auto pl = row.find("playlist_id"), pos = row.find("position");
    if (pl == row.end() || pos == row.end() || !pl->is_number_integer() || !pos->is_number_integer()) continue;
    const int64_t id = pl->get<int64_t>();
    // With kept playlists 1 and 2, the removed rows (2, 0) and (3, 5) yield only (3, 5). The
    // position is the one the removed map had.
    if (std::find(kept_playlists.begin(), kept_playlists.end(), id) != kept_playlists.end()) continue;
    out.emplace_back(id, pos->get<int64_t>());
  }
  return out;
}

std::vector<std::string> undo_tag_filter(const std::vector<std::string>& kept_tags,
                                         const std::vector<std::string>& gained,
                                         const std::vector<std::string>& removed_tags) {
  std::vector<std::string> out;
  for (const auto& t : kept_tags) {
    bool was_gained = std::find(gained.begin(), gained.end(), t) != gained.end();
    // Both conditions are needed: a tag that was not gained, or that the removed map does not
    // carry, stays. Since the first test is exact, a gained "Duel" later respelled "duel" is kept
    // as well.
    if (was_gained && has_tag_ascii(removed_tags, t)) continue;
    out.push_back(t);
  }
  return out;
}

Status merge_map_rows(Conn& c, const MergePlan& p) {
  const int64_t K = p.keep_id, R = p.gone_id;
  VT_TRY_ASSIGN(Tx tx, c.begin());
  // Read once, before pictures move. A map may have one primary picture at most (unique index), so
  // the moved ones lose their mark if the kept map has its own; otherwise the removed map's
  // primary carries over.
  VT_TRY_ASSIGN(bool had_primary, has_primary(c, K));
  for (int64_t pic : p.picture_ids) {
    // The offset is worked out afresh for each picture, so each lands behind those already there.
    // Kept positions 0 and 1 with moved ones 0 and 1, in that order, give 2 and then 1 + 3 = 4:
    // gaps can arise.
    VT_TRY(c.run("UPDATE screenshots SET map_id = ?1, "
                 "is_primary = CASE WHEN ?2 THEN 0 ELSE is_primary END, "
                 "position = position + COALESCE((SELECT MAX(position) + 1 FROM screenshots WHERE map_id = ?1), 0) "
                 "WHERE id = ?3 AND map_id = ?4",
                 K, had_primary, pic, R));
  }
  VT_TRY(write_fills(c, K, p.filled));
  VT_TRY(write_tags(c, K, p.tags));
  VT_TRY(add_memberships(c, K, p.added_playlists));
  // The kept map itself may be a variant of the removed one: it must not
  // become a variant of itself.
  for (int64_t v : p.variant_ids)
    VT_TRY(c.run("UPDATE maps SET variant_of = ?1 WHERE id = ?2 AND variant_of = ?3 AND id <> ?1", K, v, R));
  VT_TRY(repoint_collection_items(c, p.linked_items, p.suggested_items, p.declined_items, R, K));
  VT_TRY(set_setting(c, p.journal_key, std::string_view(p.journal_text)));
  return tx.commit();
}

Status merge_map_rows_as_version(Conn& c, const VersionMergePlan& p) {
  const int64_t K = p.keep_id, R = p.gone_id;
  VT_TRY_ASSIGN(Tx tx, c.begin());
  // Must precede the bulk move below, which would change map_id and leave this WHERE without a
  // match. Clearing is_current keeps the kept map's own current version the only one from this
  // pair.
  VT_TRY(c.run("UPDATE map_versions SET map_id = ?1, is_current = 0, stored_filename = ?2 WHERE id = ?3 AND map_id = ?4",
               K, p.archive_name, p.version_id, R));
  VT_TRY(c.run("UPDATE map_versions SET map_id = ?1 WHERE map_id = ?2", K, R));
  VT_TRY_ASSIGN(bool had_primary, has_primary(c, K));
  // One offset for the whole set, taken before the move, keeps the pictures' relative order: kept
  // positions 0 to 2 give 3, so moved 0 and 1 become 3 and 4. A picture whose path the kept map
  // already has is left out, because (map_id, path) is unique.
  VT_TRY_ASSIGN(int64_t offset,
                c.query_int("SELECT COALESCE(MAX(position) + 1, 0) FROM screenshots WHERE map_id = ?1", K));
  VT_TRY(c.run("UPDATE screenshots SET map_id = ?1, is_primary = CASE WHEN ?2 THEN 0 ELSE is_primary END, "
               "position = position + ?3 "
               "WHERE map_id = ?4 AND path NOT IN (SELECT path FROM screenshots WHERE map_id = ?1)",
               K, had_primary, offset, R));
  VT_TRY(write_fills(c, K, p.filled));
  VT_TRY(write_tags(c, K, p.tags));
  VT_TRY(add_memberships(c, K, p.added_playlists));
  VT_TRY(c.run("UPDATE maps SET variant_of = ?1 WHERE variant_of = ?2 AND id <> ?1", K, R));
  VT_TRY(repoint_collection_items(c, p.linked_items, p.suggested_items, p.declined_items, R, K));
  // Comes after the moves: variant_of is declared ON DELETE SET NULL, so an earlier delete would
  // cut the variants loose instead of letting them follow the kept map.
  VT_TRY(c.run("DELETE FROM maps WHERE id = ?1", R));
  VT_TRY(set_setting(c, p.journal_key, std::string_view(p.journal_text)));
  return tx.commit();
}

Status revert_map_merge(Conn& c, const Duplicate& d, const std::optional<SettingWrite>& journal) {
  const int64_t K = d.keep_id, R = d.gone_id;
  // Only the two maps' tags: an undo reverts many steps, and a whole
  // library read per step would grow with the library.
  VT_TRY_ASSIGN(auto keep_tags, map_tags(c, K));
  VT_TRY_ASSIGN(Tx tx, c.begin());
  if (keep_tags) {
    VT_TRY_ASSIGN(auto gone_tags, map_tags(c, R));
    std::vector<std::string> tags;
    for (const auto& t : *keep_tags) {
      // A tag goes only if the kept map lacked it before the merge and the removed map has it.
      // With [a] before, [b] on the removed map and [a, b, c] now, [a, c] remains. If the removed
      // map's row is missing, no tag is dropped.
      if (has_tag_ascii(d.keep_tags, t) || !gone_tags || !has_tag_ascii(*gone_tags, t)) tags.push_back(t);
    }
    for (const auto& [pic, primary] : d.screenshots)
      VT_TRY(c.run("UPDATE screenshots SET map_id = ?1, is_primary = ?2 WHERE id = ?3 AND map_id = ?4", R, primary,
                   pic, K));
    VT_TRY(clear_filled_values(c, K, d.filled));
    VT_TRY(write_tags(c, K, tags_json(tags)));
    VT_TRY(give_back_merged_links(c, K, R, d.added_playlists, d.repointed_variants, d.linked_items,
                                  d.suggested_items, d.declined_items));
  }
  // Outside the block above, so the journal is also written when the kept map is gone and nothing
  // was reverted.
  if (journal) VT_TRY(set_setting(c, journal->key, journal->value));
  return tx.commit();
}

Status give_back_merged_links(Conn& c, int64_t keep_id, int64_t back_id, const std::vector<int64_t>& added_playlists,
                              const std::vector<int64_t>& variant_ids, const std::vector<int64_t>& linked_items,
                              const std::vector<int64_t>& suggested_items, const std::vector<int64_t>& declined_items) {
  for (int64_t pl : added_playlists)
    VT_TRY(c.run("DELETE FROM playlist_maps WHERE playlist_id = ?1 AND map_id = ?2", pl, keep_id));
  for (int64_t v : variant_ids)
    VT_TRY(c.run("UPDATE maps SET variant_of = ?1 WHERE id = ?2 AND variant_of = ?3", back_id, v, keep_id));
  // Same call as in the merges with the two map ids swapped, so the items travel from the kept map
  // back to the returning one.
  return repoint_collection_items(c, linked_items, suggested_items, declined_items, keep_id, back_id);
}

}  // namespace vantrel::db
