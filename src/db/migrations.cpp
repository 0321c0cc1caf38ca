/*
 * Brings a database from its recorded schema version up to SCHEMA_VERSION, one numbered step after
 * another. A step's changes and its version row are committed together, so a failure keeps the
 * steps before it and leaves the failed one unrecorded. Steps range from added columns to
 * conversions that read rows, decide in code and write them back. Step 13 rebuilds a table and
 * therefore needs foreign keys switched off around its own transaction; the others share the
 * runner's.
 */
#include "db/migrations.hpp"

#include <optional>
#include <string>
#include <vector>

#include "db/categories.hpp"
#include "db/schema.hpp"
#include "naming/category_hint.hpp"
#include "platform/text.hpp"

namespace vantrel::db {

namespace {

// The derived category of a file name: the hint, else the keyword search.
std::optional<std::string> derived_category(std::string_view file_name, const naming::CategoryIndex& index) {
  return naming::detect_category(file_name, index);
}

// `display` without a leading category part, or none.
std::optional<std::string> strip_category(std::string_view display, std::string_view category,
                                          const naming::KeywordTable& table) {
  // The plain form "Category - " is tried first, so "Aim - Arena" under the category Aim gives
  // "Arena". Other spellings are left to the keyword table.
  std::string prefix(category);
  prefix += " - ";
  if (auto rest = naming::strip_prefix_ignore_case(display, prefix)) return rest;
  return naming::strip_category_prefix(display, table, category);
}

bool contains_ignore_ascii_case(const std::vector<std::string>& list, std::string_view s) {
  for (const auto& e : list) {
    if (naming::eq_ignore_ascii_case(e, s)) return true;
  }
  return false;
}

Status insert_version_row(Conn& c, int64_t n) {
  // Adds a row for each step instead of overwriting one number.
  return c.run("INSERT INTO schema_version (version) VALUES (?1)", n);
}

}  // namespace

// ---- step 2 -----------------------------------------------------------------

Status migrate_v2(Conn& c) {
  VT_TRY(add_column_if_missing(c, "maps", "source_url", "TEXT"));
  VT_TRY(add_column_if_missing(c, "maps", "description", "TEXT"));
  VT_TRY(add_column_if_missing(c, "maps", "original_filename", "TEXT"));
  VT_TRY(add_column_if_missing(c, "maps", "file_mtime", "INTEGER"));
  // SQLite accepts a NOT NULL column on an existing table only with a non-null default; pictures
  // already stored thereby count as 'external'.
  VT_TRY(add_column_if_missing(c, "screenshots", "origin",
                               "TEXT NOT NULL DEFAULT 'external' CHECK (origin IN ('own', 'external'))"));
  // The second index is partial: it covers primary pictures only, so a map can have many pictures
  // but at most one primary.
  VT_TRY(c.exec(
      "CREATE UNIQUE INDEX IF NOT EXISTS idx_screenshots_map_path ON screenshots(map_id, path);"
      "CREATE UNIQUE INDEX IF NOT EXISTS idx_screenshots_primary ON screenshots(map_id) WHERE is_primary = 1;"));
  // Showroom descriptions used to be kept in `notes`; notes are the user's own.
  VT_TRY(c.run("UPDATE maps SET description = notes, notes = NULL "
               "WHERE showroom_id IS NOT NULL AND notes IS NOT NULL AND description IS NULL"));
  // Gives a map's thumbnail a picture row of its own. The two NOT EXISTS tests mirror the two
  // unique indexes above; without them a map that already has this path or a primary picture would
  // make the insert, and with it the step, fail.
  VT_TRY(c.run(
      "INSERT INTO screenshots (map_id, path, is_primary, origin) "
      "SELECT m.id, m.thumbnail_path, 1, 'external' FROM maps m "
      "WHERE m.thumbnail_path IS NOT NULL "
      "AND NOT EXISTS (SELECT 1 FROM screenshots s WHERE s.map_id = m.id AND s.path = m.thumbnail_path) "
      "AND NOT EXISTS (SELECT 1 FROM screenshots s WHERE s.map_id = m.id AND s.is_primary = 1)"));
  return {};
}

// ---- step 5 -----------------------------------------------------------------

namespace {

// A game mode that matches no category by name: the category whose keywords
// (normalised) hold it, when exactly one category does.
std::optional<std::string> unique_keyword_match(const naming::KeywordTable& table, std::string_view t) {
  std::string want = naming::normalize(t);
  std::optional<std::string> found;
  for (const auto& row : table) {
    bool hit = false;
    for (const auto& k : row.keywords) {
      if (naming::normalize(k) == want) {
        hit = true;
        break;
      }
    }
    if (!hit) continue;
    // Two different categories holding the keyword make the match ambiguous, and then none is
    // better than a guess. A repeated row of the same name is no conflict.
    if (found && *found != row.name) return std::nullopt;
    found = row.name;
  }
  return found;
}

// The game mode `g` cannot be a category: it becomes a tag of its maps.
Status game_mode_to_tag(Conn& c, const std::string& g, std::string_view t) {
  std::string tag = naming::clean_label(t);
  std::vector<std::pair<int64_t, std::optional<std::string>>> rows;
  {
    // Matches the mode as stored (`g`), whereas the tag comes from the trimmed text. The rows are
    // collected and the statement closed before the updates to the same table begin.
    VT_TRY_ASSIGN(auto st, c.prepare("SELECT id, tags FROM maps WHERE game_mode = ?1 AND category_source IS NULL", g));
    VT_TRY(st.each([&](Stmt& r) { rows.emplace_back(r.col_int(0), r.col_opt_text(1)); }));
  }
  VT_TRY_ASSIGN(auto upd, c.prepare("UPDATE maps SET tags = ?1 WHERE id = ?2"));
  for (auto& [id, tags] : rows) {
    std::vector<std::string> list = tags ? keyword_list(*tags) : std::vector<std::string>{};
    if (!tag.empty() && !contains_ignore_ascii_case(list, tag)) list.push_back(tag);
    VT_TRY_ASSIGN(std::string json, naming::keywords_to_json(list));
    // The statement serves one row after another; SQLite refuses new bindings on a statement that
    // has been stepped and not reset.
    VT_TRY(upd.reset());
    VT_TRY(upd.bind_all(json, id));
    VT_TRY(upd.run());
  }
  return {};
}

// Finds what a stored mode becomes, in falling order of certainty: a category of that name, the
// single category with it as keyword, a new category, or a tag if it is no valid category name. An
// empty target writes NULL, which is what a tagged or blank mode ends up with.
Status convert_game_mode(Conn& c, const std::string& g) {
  std::string t(text::trim(g));
  // Left as it is for the later pass in migrate_v5, which needs the file name to decide.
  if (naming::eq_ignore_ascii_case(t, "other")) return {};
  std::optional<std::string> target;
  if (!t.empty()) {
    VT_TRY_ASSIGN(auto by_name, find_category_by_name(c, t));
    if (by_name) {
      target = by_name->second;
    } else {
      // Read anew for each mode that gets here, since an earlier mode may have inserted a
      // category.
      VT_TRY_ASSIGN(auto table, category_keywords(c));
      target = unique_keyword_match(table, t);
      if (!target) {
        if (naming::validate_category_name(t)) {
          // Appends at the end: sort orders 0 to 4 give 5, and an empty table gives -1 + 1 = 0.
          VT_TRY(c.run("INSERT INTO categories (name, keywords, sort_order) "
                       "VALUES (?1, '[]', (SELECT COALESCE(MAX(sort_order), -1) + 1 FROM categories))",
                       t));
          target = t;
        } else {
          // Has to run before the update at the end, which clears the very game_mode value that
          // selects these maps.
          VT_TRY(game_mode_to_tag(c, g, t));
        }
      }
    }
  }
  return c.run("UPDATE maps SET game_mode = ?1 WHERE game_mode = ?2 AND category_source IS NULL", target, g);
}

}  // namespace

Status migrate_v5(Conn& c) {
  // NULL passes this check too, as SQL rejects a row only when the condition is false. NULL marks
  // a row with no manual choice, and the conversions below rely on it.
  VT_TRY(add_column_if_missing(c, "maps", "category_source", "TEXT CHECK (category_source IN ('manual'))"));
  VT_TRY(c.exec(schema::kCategories));
  // The built-in categories must be in place before the modes are converted, or a mode naming one
  // would be taken for a new category.
  VT_TRY(seed_builtin_categories(c));

  // 3. Each distinct game mode, as stored.
  std::vector<std::string> modes;
  {
    // DISTINCT compares the exact text, so "Duel" and " duel" come as two modes. The list is read
    // in full first because converting a mode changes the column it is read from.
    VT_TRY_ASSIGN(auto st, c.prepare("SELECT DISTINCT game_mode FROM maps "
                                     "WHERE game_mode IS NOT NULL AND category_source IS NULL"));
    VT_TRY(st.each([&](Stmt& r) { modes.push_back(r.col_text(0)); }));
  }
  for (const auto& g : modes) VT_TRY(convert_game_mode(c, g));

  // Taken after the conversion so that categories created there take part in the derivation below.
  VT_TRY_ASSIGN(auto table, category_keywords(c));
  naming::CategoryIndex index(table);

  struct Row {
    int64_t id;
    std::string filename;
    std::optional<std::string> game_mode;
    std::optional<std::string> source;
    std::optional<std::string> display;
  };
  // Returns a complete copy of the matching rows, so the passes can update the table while walking
  // through it. Each pass calls it again to see what the one before has written.
  auto read_rows = [&](std::string_view where) -> Result<std::vector<Row>> {
    std::string sql = "SELECT id, filename, game_mode, category_source, display_name FROM maps WHERE ";
    sql.append(where);
    VT_TRY_ASSIGN(auto st, c.prepare(sql));
    std::vector<Row> rows;
    VT_TRY(st.each([&](Stmt& r) {
      rows.push_back({r.col_int(0), r.col_text(1), r.col_opt_text(2), r.col_opt_text(3), r.col_opt_text(4)});
    }));
    return rows;
  };

  // 4. The former mode "other": no category chosen, unless the name gives one.
  {
    VT_TRY_ASSIGN(auto rows, read_rows("game_mode IS NOT NULL AND category_source IS NULL"));
    VT_TRY_ASSIGN(auto upd, c.prepare("UPDATE maps SET game_mode = NULL, category_source = ?1 WHERE id = ?2"));
    for (const auto& r : rows) {
      if (!naming::eq_ignore_ascii_case(text::trim(*r.game_mode), "other")) continue;
      std::optional<std::string> source;
      // 'manual' with a NULL mode records "no category" as a deliberate choice. It is needed only
      // where the file name would yield a category; elsewhere both columns stay NULL.
      if (derived_category(r.filename, index)) source = "manual";
      VT_TRY(upd.reset());
      VT_TRY(upd.bind_all(source, r.id));
      VT_TRY(upd.run());
    }
  }
  // 5. A chosen category equal to the derived one is no choice.
  {
    // The former "other" rows now have a NULL mode and no longer match, so what remains here holds
    // a converted category.
    VT_TRY_ASSIGN(auto rows, read_rows("game_mode IS NOT NULL AND category_source IS NULL"));
    VT_TRY_ASSIGN(auto same, c.prepare("UPDATE maps SET game_mode = NULL WHERE id = ?1"));
    VT_TRY_ASSIGN(auto manual, c.prepare("UPDATE maps SET category_source = 'manual' WHERE id = ?1"));
    for (const auto& r : rows) {
      auto derived = derived_category(r.filename, index);
      // If the file name already yields the category, the mode is cleared and the source stays
      // NULL; a different or missing derivation makes the stored mode a manual one.
      Stmt& st = (derived && naming::eq_ignore_ascii_case(*derived, *r.game_mode)) ? same : manual;
      VT_TRY(st.reset());
      VT_TRY(st.bind_all(r.id));
      VT_TRY(st.run());
    }
  }
  // 6. Display names lose a leading category part.
  {
    VT_TRY_ASSIGN(auto rows, read_rows("display_name IS NOT NULL"));
    VT_TRY_ASSIGN(auto upd, c.prepare("UPDATE maps SET display_name = ?1 WHERE id = ?2"));
    for (const auto& r : rows) {
      // Depends on the two passes before it, which settled category_source. A manual row without a
      // mode has no category, so its display name stays untouched.
      std::optional<std::string> category =
          (r.source && *r.source == "manual") ? r.game_mode : derived_category(r.filename, index);
      if (!category) continue;
      auto rest = strip_category(*r.display, *category, table);
      if (!rest) continue;
      std::string trimmed(text::trim(*rest));
      // A name made up of the category part alone is kept, as stripping it would leave nothing to
      // show.
      if (trimmed.empty()) continue;
      VT_TRY(upd.reset());
      VT_TRY(upd.bind_all(trimmed, r.id));
      VT_TRY(upd.run());
    }
  }
  return {};
}

// ---- steps 7 to 10 ----------------------------------------------------------

Status migrate_v7(Conn& c) {
  VT_TRY(add_column_if_missing(c, "maps", "download_host", "TEXT"));
  return add_column_if_missing(c, "maps", "download_url", "TEXT");
}

Status migrate_v8(Conn& c) {
  VT_TRY(add_column_if_missing(c, "maps", "variant_label", "TEXT"));
  VT_TRY(add_column_if_missing(c, "maps", "variant_fix", "INTEGER NOT NULL DEFAULT 0"));
  // Deleting the base map only clears the link; its variants stay. The column has no default other
  // than NULL, which SQLite demands of an added REFERENCES column while foreign keys are enforced.
  VT_TRY(add_column_if_missing(c, "maps", "variant_of", "INTEGER REFERENCES maps(id) ON DELETE SET NULL"));
  VT_TRY(add_column_if_missing(c, "maps", "variant_base_version_id",
                               "INTEGER REFERENCES map_versions(id) ON DELETE SET NULL"));
  VT_TRY(add_column_if_missing(c, "maps", "variant_hint_dismissed", "INTEGER NOT NULL DEFAULT 0"));
  return c.exec("CREATE INDEX IF NOT EXISTS idx_maps_variant_of ON maps(variant_of);");
}

Status set_category_hint(Conn& c, int64_t map_id, std::string_view file_name, const naming::CategoryIndex& index) {
  auto hint = naming::category_hint_for(file_name, index);
  // A file name without a hint leaves the stored hint as it is instead of clearing it.
  if (!hint) return {};
  return c.run("UPDATE maps SET category_hint = ?1 WHERE id = ?2", *hint, map_id);
}

Status set_category_hint(Conn& c, int64_t map_id, std::string_view file_name) {
  // Reads the keywords and builds an index on each call; for a run over many maps, build one index
  // and use the overload above.
  VT_TRY_ASSIGN(auto table, category_keywords(c));
  return set_category_hint(c, map_id, file_name, naming::CategoryIndex(table));
}

Status migrate_v9(Conn& c) {
  VT_TRY(c.exec(schema::kSettings));
  VT_TRY(add_column_if_missing(c, "maps", "category_hint", "TEXT"));
  struct Row {
    int64_t id;
    std::string filename;
    std::optional<std::string> original;
  };
  std::vector<Row> rows;
  {
    VT_TRY_ASSIGN(auto st, c.prepare("SELECT id, filename, original_filename FROM maps WHERE category_hint IS NULL"));
    VT_TRY(st.each([&](Stmt& r) { rows.push_back({r.col_int(0), r.col_text(1), r.col_opt_text(2)}); }));
  }
  // The keyword table does not change during this step: one index serves all.
  VT_TRY_ASSIGN(auto table, category_keywords(c));
  naming::CategoryIndex index(table);
  for (const auto& r : rows) {
    auto hint = naming::category_hint_for(r.filename, index);
    // The present file name takes precedence; the original one is asked only when the present one
    // gives no hint.
    if (!hint && r.original) hint = naming::category_hint_for(*r.original, index);
    if (hint) VT_TRY(c.run("UPDATE maps SET category_hint = ?1 WHERE id = ?2", *hint, r.id));
  }
  return {};
}

Status migrate_v10(Conn& c) {
  VT_TRY(c.exec(schema::kPlaylists));
  // The test is on the flag, not the name, so a favourites list called something else prevents a
  // second one.
  VT_TRY(c.run("INSERT INTO playlists (name, position, is_favorites) "
               "SELECT 'Favoriten', 0, 1 WHERE NOT EXISTS (SELECT 1 FROM playlists WHERE is_favorites = 1)"));
  VT_TRY(add_column_if_missing(c, "maps", "standby", "INTEGER NOT NULL DEFAULT 0"));
  return add_column_if_missing(c, "maps", "pubg_prefix", "TEXT");
}

// ---- step 13 ----------------------------------------------------------------

namespace {
// Counts matches that do not overlap: "aa" occurs once in "aaa". The needle must not be empty, or
// the search would never advance.
size_t count_of(std::string_view hay, std::string_view needle) {
  size_t n = 0;
  for (size_t pos = hay.find(needle); pos != std::string_view::npos; pos = hay.find(needle, pos + needle.size())) ++n;
  return n;
}
}  // namespace

// SQLite cannot alter a CHECK constraint in place, so the table is built anew under another name,
// filled and renamed. The caller must have switched foreign keys off: with them on, DROP TABLE
// deletes the rows first and would set off the cascades of tables that refer to maps.
Status migrate_v13(Conn& c) {
  VT_TRY_ASSIGN(auto tx, c.begin());
  VT_TRY_ASSIGN(std::string def,
                c.query_text("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'maps'"));
  if (def.find("'trashed'") == std::string::npos) {
    static constexpr std::string_view kOld = "'wishlist')";
    // The edit works on the stored SQL text, so it goes ahead only if the expected ending occurs
    // exactly once; otherwise the step stops before touching the table.
    if (count_of(def, kOld) != 1) return Error::config("Schema v13: check constraint of column status not found");
    size_t open = def.find('(');
    if (open == std::string::npos) return Error::config("Schema v13: table maps has no columns");
    // Cutting at the first parenthesis drops the old table name and keeps the column list, to
    // which the new name is then prefixed.
    std::string body = def.substr(open);
    body.replace(body.find(kOld), kOld.size(), "'wishlist', 'trashed')");
    std::string create = "CREATE TABLE maps_v13 " + body;

    std::vector<std::string> indexes;
    {
      // DROP TABLE removes the indexes as well, so their SQL is saved beforehand. Indexes that
      // SQLite made itself for UNIQUE or PRIMARY KEY have no SQL and return with the table.
      VT_TRY_ASSIGN(auto st, c.prepare("SELECT sql FROM sqlite_master "
                                       "WHERE type = 'index' AND tbl_name = 'maps' AND sql IS NOT NULL"));
      VT_TRY(st.each([&](Stmt& r) { indexes.push_back(r.col_text(0)); }));
    }
    // The id counter is lost with the old table. Were it 50 with 42 as the highest id left, new
    // maps would start at 43 and reuse ids of deleted ones; restored, it continues at 51.
    VT_TRY_ASSIGN(auto counter, c.query_opt_int("SELECT seq FROM sqlite_sequence WHERE name = 'maps'"));

    VT_TRY(c.exec(create));
    // SELECT * matches columns by position, which holds because the new table has the old one's
    // column list.
    VT_TRY(c.exec("INSERT INTO maps_v13 SELECT * FROM maps;"));
    VT_TRY(c.exec("DROP TABLE maps;"));
    VT_TRY(c.exec("ALTER TABLE maps_v13 RENAME TO maps;"));
    if (counter) {
      VT_TRY(c.run("UPDATE sqlite_sequence SET seq = max(seq, ?1) WHERE name = 'maps'", *counter));
      VT_TRY_ASSIGN(bool has, c.exists("SELECT 1 FROM sqlite_sequence WHERE name = 'maps'"));
      if (!has) VT_TRY(c.run("INSERT INTO sqlite_sequence (name, seq) VALUES ('maps', ?1)", *counter));
    }
    // Only after the rename, because the saved statements name the table maps.
    for (const auto& sql : indexes) VT_TRY(c.exec(sql));
  }
  VT_TRY(add_column_if_missing(c, "maps", "trashed_at", "TEXT"));
  VT_TRY(add_column_if_missing(c, "maps", "trashed_from", "TEXT"));
  // This check works while enforcement is off. It runs before the commit, so a broken link ends
  // the step with the rebuild uncommitted.
  VT_TRY_ASSIGN(int64_t broken, c.query_int("SELECT COUNT(*) FROM pragma_foreign_key_check"));
  if (broken > 0) {
    return Error::config("Schema v13: " + std::to_string(broken) + " links do not match after the rebuild");
  }
  VT_TRY(insert_version_row(c, 13));
  return tx.commit();
}

// ---- the runner -------------------------------------------------------------

namespace {

Status step_work(Conn& c, int n) {
  switch (n) {
    case 1: return c.exec(schema::kStep1);
    case 2: return migrate_v2(c);
    case 3: return c.exec(schema::kStep3);
    case 4: return c.exec(schema::kStep4);
    case 5: return migrate_v5(c);
    case 6: return migrate_v6(c);
    case 7: return migrate_v7(c);
    case 8: return migrate_v8(c);
    case 9: return migrate_v9(c);
    case 10: return migrate_v10(c);
    case 11: return migrate_v11(c);
    case 12: return migrate_v12(c);
    case 14:
      VT_TRY(c.exec(schema::kStep14));
      VT_TRY(add_column_if_missing(c, "playlists", "collection_id",
                                   "INTEGER REFERENCES collections(id) ON DELETE CASCADE"));
      return add_column_if_missing(c, "playlists", "collection_playlist", "TEXT");
    case 15:
      VT_TRY(migrate_v15(c));
      return add_column_if_missing(c, "maps", "summary", "TEXT");
    case 16:
      return add_column_if_missing(c, "collection_items", "declined_map_id",
                                   "INTEGER REFERENCES maps(id) ON DELETE SET NULL");
    case 17:
      VT_TRY(add_column_if_missing(c, "screenshots", "position", "INTEGER NOT NULL DEFAULT 0"));
      // Numbers each map's pictures from 0: the primary first, then by time added, with the id to
      // settle ties. A primary that was added last of three gets 0 and the others 1 and 2.
      return c.run(
          "UPDATE screenshots SET position = r.n FROM ("
          "SELECT id, ROW_NUMBER() OVER (PARTITION BY map_id ORDER BY is_primary DESC, added_at ASC, id ASC) - 1 AS n "
          "FROM screenshots) AS r WHERE screenshots.id = r.id");
    case 18: return add_column_if_missing(c, "screenshots", "fit", "TEXT");
    default: return Error::db("unknown migration step " + std::to_string(n));
  }
}

Status run_step(Conn& c, int n) {
  if (n == 13) {
    VT_TRY(c.exec("PRAGMA foreign_keys = OFF;"));
    Status s = migrate_v13(c);
    // Runs whether or not the step succeeded, once migrate_v13 has returned and its transaction
    // object is gone. Failing to restore enforcement is reported ahead of the step's own result.
    Status on = c.exec("PRAGMA foreign_keys = ON;");
    if (!on) return on;
    return s;
  }
  // Step 1 creates only what is missing; it runs in a transaction as well so
  // that a failure half-way leaves nothing behind.
  VT_TRY_ASSIGN(auto tx, c.begin());
  VT_TRY(step_work(c, n));
  VT_TRY(insert_version_row(c, n));
  return tx.commit();
}

}  // namespace

Status run_migrations(Conn& c, int64_t from) {
  for (int n = 1; n <= SCHEMA_VERSION; ++n) {
    // A version of 16 skips steps 1 to 16 and starts with 17; 0 runs them from the first. The
    // first failing step ends the loop, since later ones build on it.
    if (from >= n) continue;
    VT_TRY(run_step(c, n));
  }
  return {};
}

}  // namespace vantrel::db
