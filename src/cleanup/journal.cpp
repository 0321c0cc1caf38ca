/*
 * Keeps the tidy-up journal as one text setting and derives the undo counts from it. The recording
 * functions share one pattern: begin a transaction, load the whole journal, change it, save it,
 * commit. An error on the way returns before the commit. Entries are first recorded with an empty
 * after state, which record_after_states fills in once the maps have been changed, or
 * drop_last_entries takes them out again.
 */
#include "cleanup/journal.hpp"

#include <algorithm>
#include <unordered_set>

#include "db/map_record.hpp"
#include "db/settings.hpp"

namespace vantrel::cleanup {

Result<Journal> load_journal(db::Conn& c) {
  VT_TRY_ASSIGN(auto text, db::get_setting(c, kJournalKey));
  if (!text) return Journal{};
  return journal_from_text(*text);
}

Status save_journal(db::Conn& c, const Journal& journal) {
  if (journal.empty()) return db::delete_setting(c, kJournalKey);
  VT_TRY_ASSIGN(std::string text, journal_to_json(journal));
  return db::set_setting(c, kJournalKey, std::string_view(text));
}

Result<std::optional<MapNow>> map_now(db::Conn& c, int64_t map_id) {
  VT_TRY_ASSIGN(db::Stmt st, c.prepare("SELECT display_name, version, creator, category_source, game_mode, "
                                       "variant_label, variant_of, status, filename, pubg_prefix FROM maps "
                                       "WHERE id = ?1",
                                       map_id));
  VT_TRY_ASSIGN(bool row, st.step());
  if (!row) return std::optional<MapNow>{};
  MapNow m;
  db::Fields& f = m.fields;
  f.display_name = st.col_opt_text(0);
  f.version = st.col_opt_text(1);
  f.creator = st.col_opt_text(2);
  // A manual category without a game_mode is a deliberate none and becomes CategoryChoice::none().
  // With any other source manual_category stays unset, so the three cases remain distinct.
  if (st.col_text(3) == "manual") {
    auto name = st.col_opt_text(4);
    f.manual_category = name ? db::CategoryChoice::set(*name) : db::CategoryChoice::none();
  }
  f.variant_label = st.col_opt_text(5);
  f.variant_of = st.col_opt_int(6);
  VT_TRY_ASSIGN(m.status, db::parse_status(st.col_text(7)));
  f.archived = m.status == db::MapStatus::Archived;
  m.filename = st.col_text(8);
  m.pubg_prefix = st.col_opt_text(9);
  return std::optional<MapNow>(std::move(m));
}

Result<std::vector<db::Entry>> record_entries(db::Conn& c, const std::vector<int64_t>& map_ids) {
  VT_TRY_ASSIGN(db::Tx tx, c.begin());
  // The journal is loaded, extended and saved in the callback, inside the transaction begun above,
  // so the new entries and the journal text are committed together.
  VT_TRY_ASSIGN(auto made, db::record_journal_entries(c, map_ids, [&](const std::vector<db::Entry>& entries) -> Status {
                  VT_TRY_ASSIGN(Journal j, load_journal(c));
                  j.entries.insert(j.entries.end(), entries.begin(), entries.end());
                  return save_journal(c, j);
                }));
  VT_TRY(tx.commit());
  return made;
}

Status record_after_states(db::Conn& c, const std::vector<int64_t>& map_ids) {
  VT_TRY_ASSIGN(db::Tx tx, c.begin());
  VT_TRY_ASSIGN(Journal j, load_journal(c));
  for (int64_t id : map_ids) {
    // Searching from the back finds the newest entry. With entries for maps 7, 9, 7 and id 7, the
    // third one gets the after state and the first keeps its own.
    auto newest = std::find_if(j.entries.rbegin(), j.entries.rend(), [&](const db::Entry& e) { return e.map_id == id; });
    if (newest == j.entries.rend()) continue;
    VT_TRY_ASSIGN(auto now, map_now(c, id));
    if (now) newest->after = std::move(now->fields);
  }
  VT_TRY(save_journal(c, j));
  return tx.commit();
}

Status drop_last_entries(db::Conn& c, std::size_t n) {
  VT_TRY_ASSIGN(db::Tx tx, c.begin());
  VT_TRY_ASSIGN(Journal j, load_journal(c));
  // The min keeps the unsigned subtraction from wrapping: with 3 entries and n = 5 it takes off 3
  // and leaves none. If nothing else is in the journal either, save_journal then deletes the
  // setting.
  j.entries.resize(j.entries.size() - std::min(n, j.entries.size()));
  VT_TRY(save_journal(c, j));
  return tx.commit();
}

Status record_favorites_step(db::Conn& c, const FavoritesStep& step) {
  VT_TRY_ASSIGN(db::Tx tx, c.begin());
  VT_TRY_ASSIGN(Journal j, load_journal(c));
  j.favorites = step;
  VT_TRY(save_journal(c, j));
  return tx.commit();
}

std::size_t undo_count(const Journal& j) {
  std::vector<int64_t> ids;
  for (const auto& e : j.entries) ids.push_back(e.map_id);
  for (const auto& m : j.merges) ids.push_back(m.gone_id);
  for (const auto& d : j.duplicates) ids.push_back(d.gone_id);
  if (j.favorites) ids.insert(ids.end(), j.favorites->map_ids.begin(), j.favorites->map_ids.end());
  // unique only drops neighbouring repeats, so the ids must be sorted first. Entries for 4 and 7,
  // a merge with gone map 7 and favourites 4 and 9 give 4, 7, 9, so the count is 3.
  std::sort(ids.begin(), ids.end());
  return static_cast<std::size_t>(std::unique(ids.begin(), ids.end()) - ids.begin());
}

namespace {
std::unordered_set<int64_t> gone_ids(const std::vector<MergeRecord>& merges) {
  std::unordered_set<int64_t> out;
  for (const auto& m : merges) out.insert(m.gone_id);
  return out;
}
}  // namespace

std::size_t count_unlisted_entries(const std::vector<db::Entry>& selection, const std::vector<int64_t>& ids,
                                   const std::vector<MergeRecord>& merges) {
  // This counts entries, not distinct maps: two unlisted entries for one map count twice. A
  // selection of maps 1, 2, 3 with ids holding 2 and a merge whose gone map is 3 gives 1.
  std::unordered_set<int64_t> listed = gone_ids(merges);
  listed.insert(ids.begin(), ids.end());
  return static_cast<std::size_t>(
      std::count_if(selection.begin(), selection.end(), [&](const db::Entry& e) { return !listed.count(e.map_id); }));
}

std::size_t count_unlisted_favorite_maps(const std::optional<FavoritesStep>& step,
                                         const std::vector<db::Entry>& entries,
                                         const std::vector<MergeRecord>& merges) {
  if (!step) return 0;
  std::unordered_set<int64_t> listed = gone_ids(merges);
  for (const auto& e : entries) listed.insert(e.map_id);
  // A set, so that an id repeated in the step counts once.
  std::unordered_set<int64_t> counted;
  for (int64_t id : step->map_ids)
    if (!listed.count(id)) counted.insert(id);
  return counted.size();
}

}  // namespace vantrel::cleanup
