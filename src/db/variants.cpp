/*
 * Checks and writes the link from a variant map to its original, and records and puts back the
 * naming, category and variant state of maps for the cleanup. Linking runs the label rules first,
 * then the checks on both rows, and opens its transaction only after these, so a refused request
 * writes nothing. The checks keep links one level deep: a map with dependants can't become a
 * variant, and a labelled map can't be chosen as original. The cleanup side reads maps into
 * journal entries, and writing an entry back sets the recorded values again.
 */
#include "db/variants.hpp"

#include "db/map_record.hpp"
#include "naming/categories.hpp"
#include "platform/text.hpp"

namespace vantrel::db {

// The rules run on the trimmed text, and that text is returned, so callers must store the result
// instead of their input. A label of 40 characters passes, one of 41 doesn't.
Result<std::string> check_variant_label(std::string_view label) {
  std::string t(text::trim(label));
  if (t.empty()) return Error::user("Die Bezeichnung ist leer.", "The label is empty.");
  if (text::char_count(t) > kMaxVariantLabelChars) {
    std::string max = std::to_string(kMaxVariantLabelChars);
    return Error::user("Die Bezeichnung ist zu lang (höchstens " + max + " Zeichen).",
                       "The label is too long (" + max + " characters max).");
  }
  if (t.find_first_of("[]") != std::string::npos) {
    return Error::user("Eckige Klammern sind in der Bezeichnung nicht möglich.",
                       "Square brackets are not allowed in the label.");
  }
  // Only a hyphen with a space on both sides is refused: "Night-Fog" passes, "Night - Fog"
  // doesn't. Trimming came first, so " - Fog" arrives here as "- Fog" and passes.
  if (t.find(" - ") != std::string::npos) {
    return Error::user("„ - “ trennt im Dateinamen den Creator und ist in der Bezeichnung nicht möglich.",
                       "“ - ” separates the creator in the file name and is not allowed in the label.");
  }
  // The cleaner serves as a test here: a label it would change is refused, not silently stored in
  // another form.
  if (naming::clean_file_name_chars(t) != t) {
    return Error::user("Die Bezeichnung enthält Zeichen, die in Dateinamen nicht erlaubt sind.",
                       "The label contains characters that are not allowed in file names.");
  }
  return t;
}

Result<VariantOriginal> variant_original(Conn& c, int64_t map_id) {
  VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT filename, variant_label, display_name, creator FROM maps WHERE id = ?1",
                                   map_id));
  VT_TRY_ASSIGN(bool row, st.step());
  if (!row) return Error::db("Query returned no rows");
  // Filled by position, so the SELECT's column order has to match the member order of
  // VariantOriginal.
  return VariantOriginal{st.col_text(0), st.col_opt_text(1), st.col_opt_text(2), st.col_opt_text(3)};
}

Status set_map_variant(Conn& c, int64_t map_id, const VariantUpdate& update) {
  VT_TRY_ASSIGN(std::string label, check_variant_label(update.label));
  // The original before the write, read now because the UPDATE below overwrites it; empty when the
  // map had none.
  std::optional<int64_t> current_of;
  {
    VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT variant_of FROM maps WHERE id = ?1", map_id));
    VT_TRY_ASSIGN(bool row, st.step());
    std::string id = std::to_string(map_id);
    if (!row) return Error::user("Map " + id + " nicht gefunden.", "Map " + id + " not found.");
    current_of = st.col_opt_int(0);
  }
  // Counts dependants of any status, trashed ones too.
  VT_TRY_ASSIGN(int64_t dependants, c.query_int("SELECT COUNT(*) FROM maps WHERE variant_of = ?1", map_id));
  if (dependants > 0) {
    return Error::user("Von dieser Map hängen Varianten ab — sie kann nicht selbst Variante werden.",
                       "Variants depend on this map — it cannot become a variant itself.");
  }
  std::optional<VariantOriginal> original;
  if (update.of) {
    // Without this check an unlabelled map would pass the label test below and could be linked to
    // itself.
    if (*update.of == map_id) {
      return Error::user("Eine Map kann nicht Variante von sich selbst sein.", "A map cannot be a variant of itself.");
    }
    auto o = variant_original(c, *update.of);
    if (!o) {
      // An original deleted meanwhile is the user's "not found", not a
      // database fault.
      VT_TRY_ASSIGN(bool exists, c.exists("SELECT 1 FROM maps WHERE id = ?1", *update.of));
      if (!exists) return Error::user("Original nicht gefunden.", "Original not found.");
      return std::move(o).error();
    }
    // The label alone makes a map a variant here: one with a label but no `variant_of` is refused
    // as well.
    if (o->variant_label) {
      std::string shown = o->display_name.value_or(o->filename);
      return Error::user("„" + shown + "“ ist selbst eine Variante — bitte deren Original wählen.",
                         "“" + shown + "” is itself a variant — please choose its original.");
    }
    original = std::move(o).value();
  }

  VT_TRY_ASSIGN(Tx tx, c.begin());
  VT_TRY(c.run("UPDATE maps SET variant_label = ?1, variant_fix = ?2, variant_of = ?3, "
               "updated_at = datetime('now') WHERE id = ?4",
               label, update.fix, update.of, map_id));
  // Without an original there is no base version to keep. With the same original as before (7 to
  // 7) neither branch runs, so names edited since the link stay. A new one (none to 7, or 7 to 9)
  // brings its names and current version, or NULL when no version is current.
  if (!update.of) {
    VT_TRY(c.run("UPDATE maps SET variant_base_version_id = NULL WHERE id = ?1", map_id));
  } else if (current_of != update.of) {
    VT_TRY(c.run("UPDATE maps SET display_name = ?1, creator = ?2, variant_base_version_id = "
                 "(SELECT id FROM map_versions WHERE map_id = ?3 AND is_current = 1) WHERE id = ?4",
                 original->display_name, original->creator, *update.of, map_id));
  }
  return tx.commit();
}

// `display_name IS NOT NULL` is 0 for maps without display name, so these come first, ordered by
// file name; the id settles ties and keeps the order stable.
Result<std::vector<int64_t>> variant_ids_of(Conn& c, int64_t base_id) {
  // The library order (db/list_order.hpp) in SQL: SQLite's NOCASE is the
  // comparison the listing copies.
  VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT id FROM maps WHERE variant_of = ?1 ORDER BY display_name IS NOT NULL, "
                                   "display_name COLLATE NOCASE, filename COLLATE NOCASE, id",
                                   base_id));
  std::vector<int64_t> ids;
  VT_TRY(st.each([&](Stmt& s) { ids.push_back(s.col_int(0)); }));
  return ids;
}

Status dismiss_variant_hint(Conn& c, int64_t map_id) {
  return c.run("UPDATE maps SET variant_hint_dismissed = 1 WHERE id = ?1", map_id);
}

Result<std::vector<Entry>> record_journal_entries(Conn& c, const std::vector<int64_t>& map_ids,
                                                  const JournalAppend& append) {
  // One load for all ids: every record equals the listed one.
  VT_TRY_ASSIGN(auto maps, load_maps(c));
  // Points into `maps`, which must not change while this index is in use.
  std::unordered_map<int64_t, const MapRecord*> by_id;
  for (const auto& m : maps) by_id.emplace(m.id, &m);
  std::vector<Entry> out;
  for (int64_t id : map_ids) {
    auto it = by_id.find(id);
    if (it == by_id.end()) continue;
    const MapRecord& m = *it->second;
    Entry e;
    e.map_id = id;
    e.display_name = m.display_name;
    e.version = m.version;
    e.creator = m.creator;
    e.filename = m.filename;
    e.pubg_prefix = m.pubg_prefix;
    e.archived = m.status == MapStatus::Archived;
    e.number_known = true;
    // Three cases: an automatic category leaves the default choice, a manual one with a mode
    // records that name, and a manual one without a mode records none.
    if (m.manual_category()) {
      e.manual_category = m.game_mode ? CategoryChoice::set(*m.game_mode) : CategoryChoice::none();
    }
    VT_TRY_ASSIGN(e.category_hint, c.query_opt_text("SELECT category_hint FROM maps WHERE id = ?1", id));
    VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT variant_label, variant_fix, variant_of, variant_base_version_id, "
                                     "variant_hint_dismissed FROM maps WHERE id = ?1",
                                     id));
    VT_TRY_ASSIGN(bool row, st.step());
    if (row) {
      e.variant = VariantState{st.col_opt_text(0), st.col_int(1) != 0, st.col_opt_int(2), st.col_opt_int(3),
                               st.col_int(4) != 0};
    }
    out.push_back(std::move(e));
  }
  // Runs once, after the loop, and also with an empty list when none of the ids exists.
  VT_TRY(append(out));
  return out;
}

Status set_variant(Conn& c, const Entry& entry) {
  VT_TRY(set_name_fields(c, entry.map_id, entry.display_name, entry.version, entry.creator));
  // When the recorded choice can't be set, the map falls back to the automatic category, and only
  // an error of that second call ends the restore.
  if (!set_category(c, {entry.map_id}, entry.manual_category)) {
    VT_TRY(set_category(c, {entry.map_id}, CategoryChoice::automatic()));
  }
  if (entry.variant) {
    const VariantState& v = *entry.variant;
    // The subqueries turn an id that is gone into NULL. If original 7 was deleted, `variant_of`
    // becomes NULL while the label is still restored. An entry without variant state leaves all
    // these columns alone.
    VT_TRY(c.run("UPDATE maps SET variant_label = ?1, variant_fix = ?2, variant_hint_dismissed = ?3, "
                 "variant_of = (SELECT id FROM maps WHERE id = ?4), "
                 "variant_base_version_id = (SELECT id FROM map_versions WHERE id = ?5), "
                 "updated_at = datetime('now') WHERE id = ?6",
                 v.label, v.fix, v.hint_dismissed, v.of, v.base_version_id, entry.map_id));
  }
  return {};
}

}  // namespace vantrel::db
