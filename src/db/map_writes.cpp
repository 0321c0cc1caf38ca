/*
 * Writes `maps` rows, mostly with one UPDATE per map whose SQL itself decides which columns are
 * overwritten, filled or kept. Input that can be refused, such as a tag or a category name, is
 * checked and brought to its stored form before the statement that uses it runs. Where several
 * statements belong together, a transaction is opened and committed last, so an early return
 * through VT_TRY never reaches the commit. A category is held in two columns, `game_mode` and
 * `category_source`, which are written together so that they keep agreeing.
 */
#include "db/map_writes.hpp"

#include <algorithm>

#include "db/categories.hpp"
#include "db/migrations.hpp"
#include "naming/categories.hpp"
#include "platform/text.hpp"

namespace vantrel::db {

// Missing, empty and blank all end up as NULL: "  Dust " is kept as "Dust", "   " becomes none.
// This matters because the COALESCE in `upsert_map_by_filename` fills only NULL; a stored empty
// text would count as a value and block it.
std::optional<std::string> blank_as_null(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  std::string_view t = text::trim(*s);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

Result<int64_t> upsert_map_by_filename(Conn& c, std::string_view filename,
                                       const std::optional<std::string>& display_name,
                                       const std::optional<std::string>& category,
                                       const std::optional<std::string>& creator,
                                       const std::optional<std::string>& version,
                                       std::optional<int64_t> file_size,
                                       const naming::CategoryIndex* category_words) {
  // Both branches below end with this call, because the hint is written by row id and the id is
  // known only after the look-up or the INSERT.
  auto hint = [&](int64_t id) {
    return category_words ? set_category_hint(c, id, filename, *category_words) : set_category_hint(c, id, filename);
  };
  // A failing look-up counts as no row: the INSERT decides.
  auto found = c.query_opt_int("SELECT id FROM maps WHERE filename = ?1", filename);
  // Two layers: the outer one says whether the query worked, the inner one whether a row was
  // there.
  if (found && found->has_value()) {
    int64_t id = **found;
    // The order inside COALESCE decides who wins: stored first for the names, given first for the
    // size. A row with creator "A" and size 100, called with "B" and 200, keeps "A" and gets 200.
    // Both CASEs see the row as it was before the UPDATE, so they agree although one of them
    // changes `category_source`. A source of 'manual' with a NULL `game_mode` is a decision for no
    // category and is left alone.
    VT_TRY(c.run("UPDATE maps SET display_name = COALESCE(display_name, ?1), "
                 "game_mode = CASE WHEN ?2 IS NOT NULL AND category_source IS NULL THEN ?2 ELSE game_mode END, "
                 "category_source = CASE WHEN ?2 IS NOT NULL AND category_source IS NULL THEN 'manual' "
                 "ELSE category_source END, "
                 "creator = COALESCE(creator, ?3), version = COALESCE(version, ?4), "
                 "file_size = COALESCE(?5, file_size), updated_at = datetime('now') WHERE id = ?6",
                 display_name, category, creator, version, file_size, id));
    VT_TRY(hint(id));
    return id;
  }
  // A given category counts as a manual choice; without one both category columns are NULL, which
  // means automatic detection.
  VT_TRY(c.run("INSERT INTO maps (filename, display_name, game_mode, creator, version, status, file_size, "
               "category_source) VALUES (?1, ?2, ?3, ?4, ?5, 'installed', ?6, ?7)",
               filename, display_name, category, creator, version, file_size,
               category ? std::optional<std::string>("manual") : std::nullopt));
  // Read directly after the INSERT, since a later insert on this connection would replace the
  // value.
  int64_t id = c.last_insert_rowid();
  VT_TRY(hint(id));
  return id;
}

Status set_file_stats(Conn& c, int64_t map_id, const FileStats& s) {
  return c.run("UPDATE maps SET file_size = ?1, file_mtime = ?2, file_hash = ?3, "
               "original_filename = COALESCE(original_filename, ?4), updated_at = datetime('now') WHERE id = ?5",
               s.file_size, s.file_mtime, s.file_hash, s.original_filename, map_id);
}

// Setting 'trashed' here only keeps trash fields that are already there; `mark_trashed` is the
// write that fills them.
Status set_map_status(Conn& c, int64_t map_id, std::string_view status) {
  return c.run("UPDATE maps SET status = ?1, "
               "trashed_at = CASE WHEN ?1 = 'trashed' THEN trashed_at ELSE NULL END, "
               "trashed_from = CASE WHEN ?1 = 'trashed' THEN trashed_from ELSE NULL END, "
               "updated_at = datetime('now') WHERE id = ?2",
               status, map_id);
}

Status set_placement(Conn& c, int64_t map_id, std::string_view filename, bool standby,
                     const std::optional<std::string>& prefix, const naming::CategoryIndex* category_words) {
  // The new name and the hint derived from it are committed together, so a failing hint does not
  // leave the row with a hint for another name.
  VT_TRY_ASSIGN(Tx tx, c.begin());
  VT_TRY(c.run("UPDATE maps SET filename = ?1, standby = ?2, pubg_prefix = ?3, updated_at = datetime('now') "
               "WHERE id = ?4",
               filename, standby, prefix, map_id));
  // Only the hint sees the shortened name; the row stores `filename` with its prefix. With prefix
  // "x_", "x_dust" gives "dust", while a name that does not start with the prefix is used whole.
  // `substr` from 0 also copes with a name shorter than the prefix.
  std::string_view bare = filename;
  if (prefix && bare.substr(0, prefix->size()) == *prefix) bare.remove_prefix(prefix->size());
  VT_TRY(category_words ? set_category_hint(c, map_id, bare, *category_words) : set_category_hint(c, map_id, bare));
  return tx.commit();
}

Status restore_map_row(Conn& c, int64_t map_id, std::string_view filename, bool archived) {
  VT_TRY_ASSIGN(Tx tx, c.begin());
  VT_TRY(c.run("UPDATE maps SET filename = ?1, status = ?2, standby = 0, pubg_prefix = NULL, trashed_at = NULL, "
               "trashed_from = NULL, updated_at = datetime('now') WHERE id = ?3",
               filename, archived ? "archived" : "installed", map_id));
  // The prefix has just been cleared, so the name is used whole here, unlike in `set_placement`.
  VT_TRY(set_category_hint(c, map_id, filename));
  return tx.commit();
}

// `trashed_from` uses the same words as `status`, because `status_of` reads both back.
// `category_hint` is not touched.
Status mark_trashed(Conn& c, int64_t map_id, std::string_view filename, bool from_archive,
                    std::string_view trashed_at) {
  return c.run("UPDATE maps SET filename = ?1, status = 'trashed', trashed_from = ?2, trashed_at = ?3, "
               "standby = 0, pubg_prefix = NULL, updated_at = datetime('now') WHERE id = ?4",
               filename, from_archive ? "archived" : "installed", trashed_at, map_id);
}

// The given value comes first in COALESCE, so it replaces the stored one. Only a missing value
// keeps the column; an empty text is not NULL and overwrites it.
Status set_source_info(Conn& c, int64_t map_id, const std::optional<std::string>& source_url,
                       const std::optional<std::string>& summary, const std::optional<std::string>& description) {
  return c.run("UPDATE maps SET source_url = COALESCE(?1, source_url), summary = COALESCE(?2, summary), "
               "description = COALESCE(?3, description), updated_at = datetime('now') WHERE id = ?4",
               source_url, summary, description, map_id);
}

Status set_download_source(Conn& c, int64_t map_id, const DownloadSource& s) {
  return c.run("UPDATE maps SET download_host = ?1, download_url = ?2, showroom_id = COALESCE(showroom_id, ?3) "
               "WHERE id = ?4",
               s.host, s.url, s.showroom_id, map_id);
}

// Nothing is kept here: a missing field clears its column, so a caller changing one field must
// pass the other two as well.
Status set_name_fields(Conn& c, int64_t map_id, const std::optional<std::string>& display_name,
                       const std::optional<std::string>& version, const std::optional<std::string>& creator) {
  return c.run("UPDATE maps SET display_name = ?1, version = ?2, creator = ?3, updated_at = datetime('now') "
               "WHERE id = ?4",
               blank_as_null(display_name), blank_as_null(version), blank_as_null(creator), map_id);
}

Status set_display_name(Conn& c, int64_t map_id, std::string_view display_name) {
  return c.run("UPDATE maps SET display_name = ?1, updated_at = datetime('now') WHERE id = ?2", display_name,
               map_id);
}

Result<std::string> resolve_category_name(Conn& c, std::string_view name) {
  std::string trimmed(text::trim(name));
  VT_TRY_ASSIGN(auto found, find_category_by_name(c, trimmed));
  if (!found) {
    // The German text comes first, then the English one; both quote the trimmed name.
    return Error::user("Unbekannte Kategorie „" + trimmed + "“.", "Unknown category “" + trimmed + "”.");
  }
  return found->second;
}

Status set_category_of_maps(Conn& c, const std::vector<int64_t>& map_ids, const CategoryChoice& resolved) {
  // Auto writes NULL and NULL, None writes NULL and 'manual', Set writes the name and 'manual'.
  // The source is what tells "no category wanted" from "detect it".
  std::optional<std::string> mode, source;
  if (resolved.kind != CategoryChoice::Kind::Auto) source = "manual";
  if (resolved.kind == CategoryChoice::Kind::Set) mode = resolved.name;
  VT_TRY_ASSIGN(Stmt st, c.prepare("UPDATE maps SET game_mode = ?1, category_source = ?2, "
                                   "updated_at = datetime('now') WHERE id = ?3"));
  for (int64_t id : map_ids) {
    // SQLite refuses to bind to a statement that has been stepped and not reset, so the reset must
    // come before the bind in every round.
    VT_TRY(st.reset());
    VT_TRY(st.bind_all(mode, source, id));
    VT_TRY(st.run());
  }
  return {};
}

Status set_category(Conn& c, const std::vector<int64_t>& map_ids, const CategoryChoice& choice) {
  // A copy, because the caller's spelling in `choice` is replaced by the stored one. An unknown
  // name returns before the transaction is opened.
  CategoryChoice resolved = choice;
  if (choice.kind == CategoryChoice::Kind::Set) {
    VT_TRY_ASSIGN(resolved.name, resolve_category_name(c, choice.name));
  }
  VT_TRY_ASSIGN(Tx tx, c.begin());
  VT_TRY(set_category_of_maps(c, map_ids, resolved));
  return tx.commit();
}

Status set_category_hint_value(Conn& c, int64_t map_id, const std::optional<std::string>& hint) {
  return c.run("UPDATE maps SET category_hint = ?1 WHERE id = ?2", hint, map_id);
}

Result<std::string> validate_tag(std::string_view tag) {
  std::string t(text::trim(tag));
  if (t.find(',') != std::string::npos) {
    return Error::user("Tag „" + t + "“: Kommas sind nicht erlaubt.", "Tag “" + t + "”: commas are not allowed.");
  }
  // Measured after trimming, so outer blanks do not use up the limit: 50 characters pass, 51 are
  // refused.
  if (text::char_count(t) > kMaxTagChars) {
    std::string max = std::to_string(kMaxTagChars);
    return Error::user("Tag „" + t + "“ ist zu lang (höchstens " + max + " Zeichen).",
                       "Tag “" + t + "” is too long (" + max + " characters max).");
  }
  return t;
}

bool same_tag(std::string_view a, std::string_view b) { return text::to_lower(a) == text::to_lower(b); }

// {" Fun", "fun", "", "Coop"} becomes {"Fun", "Coop"}: the first spelling wins. One refused tag
// fails the whole list. `lowered` holds the comparison form of each entry of `out`, so earlier
// tags are not lower-cased again.
Result<std::vector<std::string>> normalize_tag_list(const std::vector<std::string>& tags) {
  std::vector<std::string> out;
  std::vector<std::string> lowered;
  for (const auto& raw : tags) {
    VT_TRY_ASSIGN(std::string t, validate_tag(raw));
    if (t.empty()) continue;
    std::string low = text::to_lower(t);
    if (std::find(lowered.begin(), lowered.end(), low) != lowered.end()) continue;
    lowered.push_back(std::move(low));
    out.push_back(std::move(t));
  }
  return out;
}

std::string tags_json(const std::vector<std::string>& tags) {
  auto r = naming::keywords_to_json(tags);
  return r ? std::move(r).value() : std::string("[]");
}

namespace {
// A map's tags as stored; no row, NULL or unreadable text is the empty list.
Result<std::vector<std::string>> stored_tags(Conn& c, int64_t id) {
  VT_TRY_ASSIGN(auto stored, c.query_opt_text("SELECT tags FROM maps WHERE id = ?1", id));
  std::vector<std::string> list;
  if (stored) {
    if (auto parsed = naming::parse_keywords(*stored)) list = std::move(parsed).value();
  }
  return list;
}
}  // namespace

Status add_tag(Conn& c, const std::vector<int64_t>& map_ids, std::string_view tag) {
  VT_TRY_ASSIGN(std::string t, validate_tag(tag));
  if (t.empty()) return Error::user("Bitte einen Tag eingeben.", "Please enter a tag.");
  VT_TRY_ASSIGN(Tx tx, c.begin());
  for (int64_t id : map_ids) {
    // Read inside the transaction that writes it back, because the whole list is replaced and not
    // just one entry.
    VT_TRY_ASSIGN(auto list, stored_tags(c, id));
    bool present = false;
    for (const auto& x : list)
      if (same_tag(x, t)) present = true;
    if (!present) list.push_back(t);
    // Runs even when the tag was present, so `updated_at` moves for every listed map that exists.
    // Adding "fun" to a map tagged "Fun" keeps the old spelling.
    VT_TRY(c.run("UPDATE maps SET tags = ?1, updated_at = datetime('now') WHERE id = ?2", tags_json(list), id));
  }
  return tx.commit();
}

Status remove_tag(Conn& c, const std::vector<int64_t>& map_ids, std::string_view tag) {
  // Trimmed but not validated, so a stored tag that breaks today's comma or length rule can still
  // be removed.
  std::string_view t = text::trim(tag);
  VT_TRY_ASSIGN(Tx tx, c.begin());
  for (int64_t id : map_ids) {
    VT_TRY_ASSIGN(auto list, stored_tags(c, id));
    std::erase_if(list, [&](const std::string& x) { return same_tag(x, t); });
    VT_TRY(c.run("UPDATE maps SET tags = ?1, updated_at = datetime('now') WHERE id = ?2", tags_json(list), id));
  }
  return tx.commit();
}

Status update_map_row(Conn& c, int64_t map_id, const MapMetadataUpdate& u, std::string_view tags_text,
                      const std::optional<CategoryChoice>& resolved) {
  // Every column is overwritten, so a missing field writes NULL and `u` must carry the complete
  // record, not just the changes. The texts go in as they are, without the trimming of
  // `set_name_fields`.
  VT_TRY(c.run("UPDATE maps SET display_name = ?1, creator = ?2, version = ?3, notes = ?4, rating = ?5, tags = ?6, "
               "source_url = ?7, description = ?8, summary = ?9, updated_at = datetime('now') WHERE id = ?10",
               u.display_name, u.creator, u.version, u.notes, u.rating, tags_text, u.source_url, u.description,
               u.summary, map_id));
  // Without a choice both category columns stay as they are. A Set choice must already carry its
  // stored spelling, since no look-up happens here.
  if (resolved) VT_TRY(set_category_of_maps(c, {map_id}, *resolved));
  return {};
}

Result<PreparedFields> prepare_map_fields(Conn& c, const MapMetadataUpdate& update) {
  // Tags are checked first, so with a bad tag and an unknown category the tag error is the one
  // reported.
  VT_TRY_ASSIGN(auto tags, normalize_tag_list(update.tags));
  PreparedFields out{tags_json(tags), update.category};
  if (out.category && out.category->kind == CategoryChoice::Kind::Set) {
    VT_TRY_ASSIGN(out.category->name, resolve_category_name(c, out.category->name));
  }
  return out;
}

Status save_map_fields(Conn& c, int64_t map_id, const MapMetadataUpdate& update) {
  // Runs before the transaction begins, so a refused tag or category returns with nothing opened
  // or written.
  VT_TRY_ASSIGN(PreparedFields f, prepare_map_fields(c, update));
  VT_TRY_ASSIGN(Tx tx, c.begin());
  VT_TRY(update_map_row(c, map_id, update, f.tags_json, f.category));
  return tx.commit();
}

}  // namespace vantrel::db
