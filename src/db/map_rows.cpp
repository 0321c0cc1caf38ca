#include "db/map_rows.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <limits>

#include "db/categories.hpp"
#include "db/derived_library.hpp"
#include "db/list_order.hpp"
#include "db/map_category.hpp"
#include "db/map_names.hpp"

namespace vantrel::db {

namespace {

// The rows come in table order and are sorted here (see `list_order`):
// letting SQLite sort them would carry every column through its sorter.
// The sub-selects match nothing when their key is NULL, as it is for most
// maps; the CASE spares those rows the index searches.
constexpr std::string_view kMapQuery =
    "SELECT id, filename, display_name, game_mode, creator, version, status, thumbnail_path, notes, rating, "
    "tags, file_hash, file_size, showroom_id, last_synced_at, added_at, updated_at, source_url, description, "
    "original_filename, category_source, download_host, variant_label, variant_fix, variant_of, "
    "variant_base_version_id, variant_hint_dismissed, "
    "CASE WHEN variant_base_version_id IS NOT NULL THEN "
    "(SELECT version_label FROM map_versions WHERE id = maps.variant_base_version_id) END, "
    "CASE WHEN variant_of IS NOT NULL THEN "
    "(SELECT id FROM map_versions WHERE map_id = maps.variant_of AND is_current = 1) END, "
    "category_hint, standby, pubg_prefix, trashed_at, trashed_from, summary, "
    "CASE WHEN thumbnail_path IS NOT NULL THEN "
    "(SELECT fit FROM screenshots WHERE map_id = maps.id AND path = maps.thumbnail_path "
    "ORDER BY position, id LIMIT 1) END "
    "FROM maps";


// Reads the columns of one row as their record types: a NULL where a value
// must be, or a value of another storage class (text where an integer is
// expected, a blob anywhere), is a Db error for the whole load. The first
// such error is kept; later reads give empty values.
class RowReader {
 public:
  explicit RowReader(Stmt& st) : st_(st), raw_(st.raw()) {}
  void opt_text(int i, std::optional<std::string>& out) {
    if (auto v = opt_view(i)) out.emplace(*v);
  }
  // The text without copying it; valid until the next step.
  std::optional<std::string_view> opt_view(int i) {
    const int type = sqlite3_column_type(raw_, i);
    if (type == SQLITE_NULL || !want(i, type, SQLITE_TEXT)) return std::nullopt;
    return view_at(i);
  }
  std::optional<int64_t> opt_int(int i) {
    const int type = sqlite3_column_type(raw_, i);
    if (type == SQLITE_NULL || !want(i, type, SQLITE_INTEGER)) return std::nullopt;
    return sqlite3_column_int64(raw_, i);
  }
  void text(int i, std::string& out) { out.assign(text_view(i)); }
  std::string_view text_view(int i) {
    const int type = sqlite3_column_type(raw_, i);
    if (!required(i, type) || !want(i, type, SQLITE_TEXT)) return {};
    return view_at(i);
  }
  int64_t integer(int i) {
    const int type = sqlite3_column_type(raw_, i);
    if (!required(i, type) || !want(i, type, SQLITE_INTEGER)) return 0;
    return sqlite3_column_int64(raw_, i);
  }
  Status status() { return error_ ? Status(std::move(*error_)) : Status(); }

 private:
  std::string_view view_at(int i) {
    const unsigned char* t = sqlite3_column_text(raw_, i);
    return std::string_view(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(raw_, i)));
  }
  bool required(int i, int type) {
    if (!error_ && type == SQLITE_NULL) error_ = Error::db("NULL in required column " + st_.column_name(i));
    return !error_;
  }
  // `have` is not NULL here.
  bool want(int i, int have, int type) {
    if (error_) return false;
    if (have == type) return true;
    static const char* names[] = {"", "integer", "real", "text", "blob", "null"};
    error_ = Error::db("column " + st_.column_name(i) + " holds " + names[have] + ", expected " + names[type]);
    return false;
  }
  Stmt& st_;
  sqlite3_stmt* raw_;
  std::optional<Error> error_;
};

std::vector<std::string> parse_tags(std::optional<std::string_view> t) {
  if (!t || *t == "[]") return {};  // the common case, without the parser
  auto r = naming::parse_keywords(*t);
  if (!r) return {};
  return std::move(r).value();
}

struct RowExtra {
  bool dismissed = false;
  std::optional<std::string> category_hint;
};

// The category of a row as the listing shows it, before variants take their
// base's; the detected one is shown beside it.
void set_category(MapRecord& m, std::optional<std::string> stored_mode, bool manual,
                  const std::optional<std::string>& hint, const naming::CategoryIndex& index) {
  m.detected_category = detect_category(m.filename, hint, index);
  m.category_source = manual ? "manual" : "auto";
  m.game_mode = own_category(manual, std::move(stored_mode), m.detected_category);
}

// The columns both map queries begin with: id, filename, display_name,
// game_mode (the stored one), creator, version.
void read_leading_columns(RowReader& r, MapRecord& m, std::optional<std::string>& stored_mode) {
  m.id = r.integer(0);
  r.text(1, m.filename);
  r.opt_text(2, m.display_name);
  r.opt_text(3, stored_mode);
  r.opt_text(4, m.creator);
  r.opt_text(5, m.version);
}

// One row of the library query → `m` (a fresh record) plus what only the
// steps need.
Status map_from_row(Stmt& st, const naming::CategoryIndex& index, MapRecord& m, RowExtra& extra) {
  RowReader r(st);
  std::optional<std::string> stored_mode;
  read_leading_columns(r, m, stored_mode);
  m.status = status_of(r.text_view(6)).value_or(MapStatus::Installed);
  // The pass-through texts are gathered first, so that their buffer is
  // sized once. A view stays valid until the next step.
  OptView texts[MapTexts::kFieldCount];
  texts[MapTexts::ThumbnailPath] = r.opt_view(7);
  texts[MapTexts::Notes] = r.opt_view(8);
  if (auto rating = r.opt_int(9)) {
    if (*rating < std::numeric_limits<int32_t>::min() || *rating > std::numeric_limits<int32_t>::max())
      return Error::db("rating out of range");
    m.rating = static_cast<int32_t>(*rating);
  }
  m.tags = parse_tags(r.opt_view(10));
  r.opt_text(11, m.file_hash);
  m.file_size = r.opt_int(12);
  texts[MapTexts::ShowroomId] = r.opt_view(13);
  texts[MapTexts::LastSyncedAt] = r.opt_view(14);
  texts[MapTexts::AddedAt] = r.text_view(15);
  texts[MapTexts::UpdatedAt] = r.text_view(16);
  texts[MapTexts::SourceUrl] = r.opt_view(17);
  texts[MapTexts::Description] = r.opt_view(18);
  texts[MapTexts::OriginalFilename] = r.opt_view(19);
  auto source = r.opt_view(20);
  bool manual = source && *source == "manual";
  texts[MapTexts::DownloadHost] = r.opt_view(21);
  r.opt_text(22, m.variant_label);
  m.variant_fix = r.integer(23) != 0;
  m.variant_of = r.opt_int(24);
  auto base_version = r.opt_int(25);
  extra.dismissed = r.integer(26) != 0;
  r.opt_text(27, m.variant_base_label);
  auto base_current = r.opt_int(28);
  m.variant_outdated = base_version && base_current && *base_current != *base_version;
  extra.category_hint.reset();
  r.opt_text(29, extra.category_hint);
  m.standby = r.integer(30) != 0;
  r.opt_text(31, m.pubg_prefix);
  texts[MapTexts::TrashedAt] = r.opt_view(32);
  if (auto tf = r.opt_view(33)) m.trashed_from = status_of(*tf);
  texts[MapTexts::Summary] = r.opt_view(34);
  if (auto fit = r.opt_view(35); fit && (*fit == "fill" || *fit == "whole")) m.thumbnail_fit = std::string(*fit);
  VT_TRY(r.status());
  std::size_t bytes = 0;
  for (const OptView& t : texts)
    if (t) bytes += t->size();
  m.texts.reserve(bytes);
  for (int f = 0; f < MapTexts::kFieldCount; ++f) m.texts.set(static_cast<MapTexts::Field>(f), texts[f]);

  set_category(m, std::move(stored_mode), manual, extra.category_hint, index);
  return {};
}

}  // namespace

std::optional<MapStatus> status_of(std::string_view t) {
  if (t == "installed") return MapStatus::Installed;
  if (t == "archived") return MapStatus::Archived;
  if (t == "wishlist") return MapStatus::Wishlist;
  if (t == "trashed") return MapStatus::Trashed;
  return std::nullopt;
}

Status name_fields_from_row(Stmt& st, const naming::CategoryIndex& index, MapRecord& m,
                            std::optional<std::string>& hint) {
  RowReader r(st);
  std::optional<std::string> stored_mode;
  read_leading_columns(r, m, stored_mode);
  auto source = r.opt_view(6);
  const bool manual = source && *source == "manual";
  r.opt_text(7, m.variant_label);
  m.variant_of = r.opt_int(8);
  hint.reset();
  r.opt_text(9, hint);
  r.opt_text(10, m.pubg_prefix);
  VT_TRY(r.status());
  set_category(m, std::move(stored_mode), manual, hint, index);
  return {};
}

// Reads the rows in list order: every row in full, or with `only` that
// map's row in full and the others by their name fields.
Status read_rows(Conn& c, const naming::CategoryIndex& index, std::optional<int64_t> only,
                 std::vector<MapRecord>& maps, std::unordered_set<int64_t>& dismissed) {
  VT_TRY_ASSIGN(int64_t n, c.query_int("SELECT COUNT(*) FROM maps"));
  maps.reserve(static_cast<std::size_t>(n));
  RowExtra extra;
  if (only) {
    MapRecord full;
    bool found = false;
    VT_TRY_ASSIGN(Stmt one, c.prepare(std::string(kMapQuery) + " WHERE id = ?1"));
    VT_TRY(one.bind_all(*only));
    VT_TRY(one.each([&](Stmt& s) -> Status {
      found = true;
      VT_TRY(map_from_row(s, index, full, extra));
      if (extra.dismissed) dismissed.insert(full.id);
      return {};
    }));
    if (!found) return {};
    VT_TRY_ASSIGN(Stmt st, c.prepare(kNameQuery));
    VT_TRY(st.each([&](Stmt& s) -> Status {
      MapRecord& m = maps.emplace_back();
      VT_TRY(name_fields_from_row(s, index, m, extra.category_hint));
      if (m.id == *only) m = std::move(full);
      return {};
    }));
  } else {
    VT_TRY_ASSIGN(Stmt st, c.prepare(kMapQuery));
    VT_TRY(st.each([&](Stmt& s) -> Status {
      MapRecord& m = maps.emplace_back();
      VT_TRY(map_from_row(s, index, m, extra));
      if (extra.dismissed) dismissed.insert(m.id);
      return {};
    }));
  }
  apply_order(maps, list_positions(maps));
  return {};
}

Result<std::optional<std::vector<std::string>>> map_tags(Conn& c, int64_t map_id) {
  VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT tags FROM maps WHERE id = ?1", map_id));
  VT_TRY_ASSIGN(bool row, st.step());
  if (!row) return std::optional<std::vector<std::string>>{};
  auto tags = st.col_opt_text(0);
  return std::optional<std::vector<std::string>>(parse_tags(tags ? OptView(*tags) : std::nullopt));
}

Result<std::optional<MapRecord>> read_map_record(Conn& c, int64_t map_id) {
  VT_TRY_ASSIGN(const naming::KeywordTable table, category_keywords(c));
  const naming::CategoryIndex index(table);
  std::vector<MapRecord> one;
  std::unordered_set<int64_t> dismissed;
  VT_TRY(read_full_rows(c, index, {map_id}, one, dismissed));
  if (one.empty()) return std::optional<MapRecord>{};
  MapRecord& m = one.front();
  // A variant without a category of its own takes its base's own one.
  if (!m.manual_category() && m.variant_of) {
    VT_TRY_ASSIGN(Stmt st, c.prepare(std::string(kNameQuery) + " WHERE id = ?1", *m.variant_of));
    VT_TRY_ASSIGN(bool found, st.step());
    if (found) {
      MapRecord base;
      std::optional<std::string> hint;
      VT_TRY(name_fields_from_row(st, index, base, hint));
      m.game_mode = std::move(base.game_mode);
      m.detected_category = m.game_mode;
    }
  }
  stems_of(one, table);
  VT_TRY(playlists_of(c, m));
  VT_TRY_ASSIGN(int64_t variants,
                c.query_int("SELECT COUNT(*) FROM maps WHERE variant_of = ?1 AND status IS NOT 'trashed'", map_id));
  m.variant_count = static_cast<uint64_t>(variants);
  return std::optional<MapRecord>(std::move(m));
}

Status read_full_rows(Conn& c, const naming::CategoryIndex& index, const std::vector<int64_t>& ids,
                      std::vector<MapRecord>& maps, std::unordered_set<int64_t>& dismissed) {
  RowExtra extra;
  for (int64_t id : ids) {
    VT_TRY_ASSIGN(Stmt one, c.prepare(std::string(kMapQuery) + " WHERE id = ?1", id));
    VT_TRY(one.each([&](Stmt& s) -> Status {
      MapRecord& m = maps.emplace_back();
      VT_TRY(map_from_row(s, index, m, extra));
      if (extra.dismissed) dismissed.insert(m.id);
      return {};
    }));
  }
  return {};
}

}  // namespace vantrel::db
