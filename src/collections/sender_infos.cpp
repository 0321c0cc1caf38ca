/*
 * Reads the collection items linked to an own map, works out where each sender's fields depart
 * from that map, and writes chosen ones into it. Both entry points build an ItemRow from the same
 * SELECT, finish it with complete() while they hold the database lock, and then let add_differs()
 * list the differing fields. sender_infos() returns that list for showing, while
 * adopt_sender_fields() uses it as a filter over the present values of the map.
 */
#include "collections/sender_infos.hpp"

#include <algorithm>

#include "db/db.hpp"
#include "db/map_writes.hpp"
#include "naming/categories.hpp"
#include "platform/text.hpp"

namespace vantrel::collection_store {
namespace {

// One answer for each way adopt_sender_fields() can miss: the item gives no map id, that id gives
// no map record, or the joined row is not found.
Error not_yours_yet() {
  return Error::user("Diese Map aus der Sammlung hast du noch nicht.",
                     "You do not have this map from the collection yet.");
}

std::string_view trimmed(std::string_view s) { return text::trim(s); }

// A given, non-blank sender text that the own value does not carry.
bool text_differs(const std::optional<std::string>& sender, std::optional<std::string_view> own) {
  // Only outer blanks are ignored, case counts: "Anna " equals "Anna", but "anna" differs from it.
  if (!sender || trimmed(*sender).empty()) return false;
  if (!own || trimmed(*own).empty()) return true;
  return trimmed(*own) != trimmed(*sender);
}

// The view points into `s`, so the argument has to outlive the result; the callers pass members of
// the map record.
std::optional<std::string_view> view(const std::optional<std::string>& s) {
  return s ? std::optional<std::string_view>(*s) : std::nullopt;
}

// The sender tags the own map lacks and the own tag rule accepts, trimmed,
// each once, in the sender's order.
std::vector<std::string> new_tags(const std::vector<std::string>& own, const std::vector<std::string>& sender) {
  // Lower-case keys of the own tags and of each sender tag accepted so far. Own {"Aim"} with
  // sender {"aim", "Duel", "duel"} gives {"Duel"}: the first spelling wins and the second is found
  // here.
  std::vector<std::string> known;
  for (const auto& t : own) known.push_back(text::to_lower(trimmed(t)));
  std::vector<std::string> out;
  for (const auto& t : sender) {
    auto valid = db::validate_tag(t);
    if (!valid || valid->empty()) continue;
    std::string low = text::to_lower(*valid);
    if (std::find(known.begin(), known.end(), low) != known.end()) continue;
    known.push_back(std::move(low));
    out.push_back(std::move(*valid));
  }
  return out;
}

// item_row() reads these columns by position, so the list and its indexes must change together.
constexpr const char* kItemsSql =
    "SELECT i.id, c.id, c.title, c.sender, i.name, i.creator, i.version, i.category_name, i.tags, i.rating, "
    "i.source_url, i.notes, i.original_filename FROM collection_items i "
    "JOIN collections c ON c.id = i.collection_id WHERE i.map_id = ?1";
// Kept apart because adopt_sender_fields() appends one more condition, which has to stand before
// ORDER BY. The ids settle ties between equal import times and equal positions, so the order is
// stable.
constexpr const char* kItemsOrder = " ORDER BY c.imported_at DESC, c.id DESC, i.position, i.id";

// The file name stays outside SenderInfo because only older_version() needs it.
struct ItemRow {
  SenderInfo info;
  std::optional<std::string> original_filename;
};

ItemRow item_row(const db::Stmt& s) {
  ItemRow r;
  r.info.item_id = s.col_int(0);
  r.info.collection_id = s.col_int(1);
  r.info.collection_title = s.col_text(2);
  r.info.sender = s.col_opt_text(3);
  r.info.fields.name = s.col_text(4);
  r.info.fields.creator = s.col_opt_text(5);
  r.info.fields.version = s.col_opt_text(6);
  r.info.fields.category = s.col_opt_text(7);
  if (auto tags = s.col_opt_text(8)) {
    // Text that is no list of texts shows as no tags.
    if (auto list = naming::parse_keywords(*tags)) r.info.fields.tags = std::move(*list);
  }
  r.info.fields.rating = s.col_opt_int(9);
  r.info.fields.source_url = s.col_opt_text(10);
  r.info.notes = s.col_opt_text(11);
  r.original_filename = s.col_opt_text(12);
  return r;
}

// The label of the map's older version the item describes, or none when it
// describes the current file (or nothing can tell).
Result<std::optional<std::string>> older_version(db::Conn& c, int64_t map_id, int64_t item_id,
                                                 const std::optional<std::string>& original) {
  // A hash match with the current file is asked first, so it wins even when an older version also
  // shares a hash with the item. The maps row is asked too, for a current hash that no version row
  // holds.
  VT_TRY_ASSIGN(bool current,
                c.exists("SELECT 1 FROM collection_item_hashes h WHERE h.item_id = ?1 AND ("
                         "h.file_hash IN (SELECT file_hash FROM map_versions WHERE map_id = ?2 AND is_current = 1 "
                         "AND file_hash IS NOT NULL) OR h.file_hash = (SELECT file_hash FROM maps WHERE id = ?2))",
                         item_id, map_id));
  if (current) return std::optional<std::string>{};
  {
    // When several older versions match, the one with the highest id gives the label.
    VT_TRY_ASSIGN(db::Stmt st, c.prepare("SELECT v.version_label FROM map_versions v JOIN collection_item_hashes h "
                                         "ON h.file_hash = v.file_hash WHERE h.item_id = ?1 AND v.map_id = ?2 "
                                         "AND v.is_current = 0 ORDER BY v.id DESC LIMIT 1",
                                         item_id, map_id));
    VT_TRY_ASSIGN(bool row, st.step());
    if (row) return std::optional<std::string>(st.col_text(0));
  }
  // No hash matched, so the file name is the last clue. NOCASE folds ASCII letters only:
  // "Arena.map" matches "ARENA.MAP".
  if (!original || trimmed(*original).empty()) return std::optional<std::string>{};
  // The name in the maps row counts only when no version is marked current. A match here ends the
  // search, since a name the current file also bears cannot point to an older one.
  VT_TRY_ASSIGN(bool same_as_current,
                c.exists("SELECT 1 FROM map_versions WHERE map_id = ?1 AND is_current = 1 "
                         "AND original_filename = ?2 COLLATE NOCASE "
                         "UNION ALL SELECT 1 FROM maps WHERE id = ?1 AND original_filename = ?2 COLLATE NOCASE "
                         "AND NOT EXISTS (SELECT 1 FROM map_versions WHERE map_id = ?1 AND is_current = 1)",
                         map_id, *original));
  if (same_as_current) return std::optional<std::string>{};
  return c.query_opt_text("SELECT version_label FROM map_versions WHERE map_id = ?1 AND is_current = 0 "
                          "AND original_filename = ?2 COLLATE NOCASE ORDER BY id DESC LIMIT 1",
                          map_id, *original);
}

// Everything of one item row that the lock must cover.
Status complete(db::Conn& c, int64_t map_id, ItemRow& row) {
  // Works on the caller's connection and takes no lock itself. The first failing query ends it and
  // leaves the row half filled, so callers drop the row on error.
  SenderInfo& info = row.info;
  VT_TRY_ASSIGN(info.older_version, older_version(c, map_id, info.item_id, row.original_filename));
  {
    VT_TRY_ASSIGN(db::Stmt st, c.prepare("SELECT p.name FROM collection_playlist_items pi "
                                         "JOIN collection_playlists p ON p.id = pi.playlist_id WHERE pi.item_id = ?1 "
                                         "ORDER BY p.position, p.id",
                                         info.item_id));
    VT_TRY_ASSIGN(info.playlists, db::text_column_rows(st));
  }
  VT_TRY_ASSIGN(db::Stmt st, c.prepare("SELECT path FROM collection_item_images WHERE item_id = ?1 "
                                       "ORDER BY position, id",
                                       info.item_id));
  VT_TRY_ASSIGN(info.images, db::text_column_rows(st));
  return {};
}

// Must run after complete(), which sets older_version. An item about version 1.0 naturally
// disagrees with an own 2.0, so Version is dropped; this also keeps adopt_sender_fields() from
// putting 1.0 on the current file.
void add_differs(const db::MapRecord& map, SenderInfo& info) {
  info.differs = differing_fields(map, info.fields);
  if (info.older_version) std::erase(info.differs, SenderField::Version);
}

// The record the save starts from: the map's present values.
db::MapMetadataUpdate present_values(const db::MapRecord& m) {
  auto own = [](std::optional<std::string_view> v) {
    return v ? std::optional<std::string>(*v) : std::nullopt;
  };
  // The category is not copied here: it keeps the default of MapMetadataUpdate unless apply() sets
  // one.
  db::MapMetadataUpdate u;
  u.display_name = m.display_name;
  u.creator = m.creator;
  u.version = m.version;
  u.tags = m.tags;
  if (m.rating) u.rating = *m.rating;
  u.notes = own(m.notes());
  u.source_url = own(m.source_url());
  u.description = own(m.description());
  u.summary = own(m.summary());
  return u;
}

void apply(SenderField f, const SenderFields& sender, db::MapMetadataUpdate& u) {
  switch (f) {
    case SenderField::Name: u.display_name = sender.name; break;
    case SenderField::Creator: u.creator = sender.creator; break;
    case SenderField::Version: u.version = sender.version; break;
    case SenderField::SourceUrl: u.source_url = sender.source_url; break;
    // The dereference relies on the caller passing only fields from `differs`, where Category
    // appears only if the sender gave one.
    case SenderField::Category: u.category = db::CategoryChoice::set(*sender.category); break;
    case SenderField::Rating: u.rating = sender.rating; break;
    case SenderField::Tags:
      // Tags are merged, not replaced: own {"duel"} and sender {"Duel", "aim"} end as {"duel",
      // "aim"}. new_tags() returns a separate list, so growing u.tags in the loop does not disturb
      // it.
      for (auto& t : new_tags(u.tags, sender.tags)) u.tags.push_back(std::move(t));
      break;
  }
}

}  // namespace

const char* sender_field_text(SenderField f) {
  switch (f) {
    case SenderField::Name: return "name";
    case SenderField::Creator: return "creator";
    case SenderField::Version: return "version";
    case SenderField::Category: return "category";
    case SenderField::Tags: return "tags";
    case SenderField::Rating: return "rating";
    case SenderField::SourceUrl: return "sourceUrl";
  }
  return "";
}

// Exact match against sender_field_text(), case included: "sourceUrl" is found, "sourceurl" gives
// none.
std::optional<SenderField> parse_sender_field(std::string_view text) {
  for (SenderField f : kSenderFields)
    if (text == sender_field_text(f)) return f;
  return std::nullopt;
}

std::vector<SenderField> differing_fields(const db::MapRecord& map, const SenderFields& sender) {
  std::vector<SenderField> out;
  for (SenderField f : kSenderFields) {
    bool differs = false;
    switch (f) {
      case SenderField::Name:
        differs = text_differs(sender.name, view(map.display_name));
        break;
      case SenderField::Creator: differs = text_differs(sender.creator, view(map.creator)); break;
      case SenderField::Version: differs = text_differs(sender.version, view(map.version)); break;
      case SenderField::SourceUrl: differs = text_differs(sender.source_url, map.source_url()); break;
      case SenderField::Category:
        // Compared with the map's game_mode and, unlike the other texts, without regard to case.
        differs = sender.category && !trimmed(*sender.category).empty() &&
                  (!map.game_mode || trimmed(*map.game_mode).empty() ||
                   text::to_lower(trimmed(*map.game_mode)) != text::to_lower(trimmed(*sender.category)));
        break;
      // Only tags the sender adds count; own tags the sender lacks make no difference.
      case SenderField::Tags: differs = !new_tags(map.tags, sender.tags).empty(); break;
      case SenderField::Rating: differs = sender.rating && (!map.rating || *map.rating != *sender.rating); break;
    }
    if (differs) out.push_back(f);
  }
  return out;
}

Result<std::vector<SenderInfo>> sender_infos(db::Db& db, int64_t map_id) {
  // Read before this function takes the lock, so the record can be older than the item rows.
  // adopt_sender_fields() compares afresh and does not rely on this result.
  VT_TRY_ASSIGN(std::optional<db::MapRecord> map, db::get_map(db, map_id));
  std::vector<SenderInfo> out;
  if (!map) return out;
  {
    VT_TRY_ASSIGN(auto guard, db.lock());
    db::Conn& c = guard.conn();
    // All rows are collected first, so the item statement is gone before complete() runs its own
    // queries.
    std::vector<ItemRow> rows;
    {
      VT_TRY_ASSIGN(db::Stmt st, c.prepare(std::string(kItemsSql) + kItemsOrder, map_id));
      VT_TRY(st.each([&](db::Stmt& s) { rows.push_back(item_row(s)); }));
    }
    for (auto& r : rows) {
      VT_TRY(complete(c, map_id, r));
      out.push_back(std::move(r.info));
    }
  }
  for (auto& info : out) add_differs(*map, info);
  return out;
}

Status adopt_sender_fields(db::Db& db, int64_t item_id, const std::vector<SenderField>& fields) {
  VT_TRY_ASSIGN(auto guard, db.lock());
  db::Conn& c = guard.conn();
  // Declared after the guard, so it is destroyed first, while the lock is still held.
  VT_TRY_ASSIGN(db::Tx tx, c.begin());
  VT_TRY_ASSIGN(std::optional<int64_t> map_id,
                c.query_opt_int("SELECT map_id FROM collection_items WHERE id = ?1", item_id));
  if (!map_id) return not_yours_yet();
  VT_TRY_ASSIGN(std::optional<db::MapRecord> map, db::get_map(c, *map_id));
  if (!map) return not_yours_yet();
  ItemRow row;
  {
    VT_TRY_ASSIGN(db::Stmt st, c.prepare(std::string(kItemsSql) + " AND i.id = ?2", *map_id, item_id));
    VT_TRY_ASSIGN(bool found, st.step());
    if (!found) return not_yours_yet();
    row = item_row(st);
  }
  VT_TRY(complete(c, *map_id, row));
  add_differs(*map, row.info);

  db::MapMetadataUpdate update = present_values(*map);
  for (SenderField f : fields) {
    const auto& differs = row.info.differs;
    // A requested field that does not differ is skipped without an error. A field listed twice
    // does no harm: texts are set to the same value again, and the second pass over the tags finds
    // nothing new.
    if (std::find(differs.begin(), differs.end(), f) != differs.end()) apply(f, row.info.fields, update);
  }
  VT_TRY(db::save_map_fields(c, *map_id, update));
  return tx.commit();
}

}  // namespace vantrel::collection_store
