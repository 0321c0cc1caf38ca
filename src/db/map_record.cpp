#include "db/map_record.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_set>

#include "db/categories.hpp"
#include "db/settings.hpp"
#include "db/naming_options.hpp"
#include "naming/category_hint.hpp"
#include "naming/file_name.hpp"
#include "naming/scan.hpp"
#include "naming/signature.hpp"
#include "naming/variant_marker.hpp"
#include "platform/text.hpp"

namespace vantrel::db {

const char* status_text(MapStatus s) {
  switch (s) {
    case MapStatus::Installed: return "installed";
    case MapStatus::Archived: return "archived";
    case MapStatus::Wishlist: return "wishlist";
    case MapStatus::Trashed: return "trashed";
  }
  return "installed";
}

namespace {
std::optional<MapStatus> status_of(std::string_view t) {
  if (t == "installed") return MapStatus::Installed;
  if (t == "archived") return MapStatus::Archived;
  if (t == "wishlist") return MapStatus::Wishlist;
  if (t == "trashed") return MapStatus::Trashed;
  return std::nullopt;
}
}  // namespace

Result<MapStatus> parse_status(std::string_view text) {
  if (auto s = status_of(text)) return *s;
  return Error::config("Unknown map status: " + std::string(text));
}

std::string_view MapRecord::filename_without_prefix() const {
  std::string_view f = filename;
  if (pubg_prefix && f.substr(0, pubg_prefix->size()) == *pubg_prefix) f.remove_prefix(pubg_prefix->size());
  return f;
}

std::optional<std::string> detect_category(std::string_view filename, const std::optional<std::string>& category_hint,
                                           const naming::CategoryIndex& index) {
  if (auto c = naming::category_hint_for(filename, index)) return c;
  if (category_hint) {
    if (auto c = naming::category_hint_for(*category_hint + " - x", index)) return c;
  }
  return naming::category_by_keywords(filename, index);
}

std::optional<std::string> detect_category(std::string_view filename, const std::optional<std::string>& category_hint,
                                           const naming::KeywordTable& table) {
  return detect_category(filename, category_hint, naming::CategoryIndex(table));
}

namespace {

using OptView = std::optional<std::string_view>;
OptView view(const std::optional<std::string>& s) { return s ? OptView(*s) : std::nullopt; }

// What the stem rule needs of a map apart from the parts that a naming
// level may leave out: worked out once per map and load, so that the
// in-game naming passes only assemble parts.
struct StemPrep {
  std::string_view name;  // display name without list number; empty: none usable
  bool carried = false;   // the name already begins with the category
  std::optional<std::string> file_tag;  // variant part of the file name
};

StemPrep prep_stem(std::string_view current, OptView display_name, OptView category, bool has_variant_label,
                   const std::vector<std::string>& category_texts) {
  StemPrep p;
  if (!display_name) return p;
  std::string_view name = text::trim(*display_name);
  auto [prefix, core] = naming::strip_number_prefix(name);
  if (!prefix.empty()) name = text::trim_start(core);
  if (name.empty()) return p;
  p.name = name;
  if (category && !category->empty()) {
    std::string lower_name = text::to_lower(name);
    std::string lower_cat = text::to_lower(*category) + " - ";
    p.carried = lower_name.compare(0, lower_cat.size(), lower_cat) == 0;
    if (!p.carried) {
      auto dash = name.find(" - ");
      if (dash != std::string_view::npos) {
        std::string head = naming::normalize(name.substr(0, dash));
        p.carried = std::find(category_texts.begin(), category_texts.end(), head) != category_texts.end();
      }
    }
  }
  // A file name's variant part is a trailing "[...]": without a ']' the
  // parse cannot find one.
  if (!has_variant_label && current.find(']') != std::string_view::npos)
    p.file_tag = naming::parse_file_name_builtin(current).tag;
  return p;
}

// The stem rule from a prepared map; category, version and creator absent
// when left out. Without a usable display name: `current` unchanged.
std::string compose_stem(const StemPrep& p, std::string_view current, OptView category, OptView version,
                         OptView creator, OptView variant_label) {
  if (p.name.empty()) return std::string(current);
  // Views into the record's texts: the builder copies each part once, into
  // the name.
  naming::FileNamePartViews parts;
  if (category && !category->empty() && !p.carried) parts.mode = category;
  parts.name = p.name;
  if (version && naming::is_version_label(*version)) parts.version = version;
  parts.creator = creator;
  if (variant_label) parts.tag = variant_label;
  else if (p.file_tag) parts.tag = std::string_view(*p.file_tag);
  return naming::build_clean_file_name(parts);
}

std::string stem_impl(std::string_view current, OptView display_name, OptView category, OptView version,
                      OptView creator, OptView variant_label, const std::vector<std::string>& category_texts) {
  StemPrep p = prep_stem(current, display_name, category, variant_label.has_value(), category_texts);
  return compose_stem(p, current, category, version, creator, variant_label);
}

}  // namespace

std::string stem_file_name(std::string_view current, const std::optional<std::string>& display_name,
                           const std::optional<std::string>& category, const std::optional<std::string>& version,
                           const std::optional<std::string>& creator, const std::optional<std::string>& variant_label,
                           const std::vector<std::string>& category_texts) {
  return stem_impl(current, view(display_name), view(category), view(version), view(creator), view(variant_label),
                   category_texts);
}

// SQLite's NOCASE collation: ASCII letters folded, bytes compared unsigned
// over the shorter length (a NUL on the left ends the comparison, as in
// SQLite), then the shorter text first.
int nocase_compare(std::string_view a, std::string_view b) {
  auto fold = [](unsigned char c) { return static_cast<int>(static_cast<unsigned char>(naming::scan::ascii_lower(static_cast<char>(c)))); };
  const std::size_t n = std::min(a.size(), b.size());
  const auto* x = reinterpret_cast<const unsigned char*>(a.data());
  const auto* y = reinterpret_cast<const unsigned char*>(b.data());
  std::size_t i = 0;
  while (i < n && x[i] != 0 && fold(x[i]) == fold(y[i])) ++i;
  if (i < n) {
    if (int r = fold(x[i]) - fold(y[i]); r != 0) return r;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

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


// The list order: display name (none first), then file name, both NOCASE;
// rows equal in both keep the lower id first.
bool list_order(const MapRecord& a, const MapRecord& b) {
  if (a.display_name.has_value() != b.display_name.has_value()) return !a.display_name.has_value();
  if (a.display_name) {
    if (int r = nocase_compare(*a.display_name, *b.display_name); r != 0) return r < 0;
  }
  if (int r = nocase_compare(a.filename, b.filename); r != 0) return r < 0;
  return a.id < b.id;
}

// The first 16 bytes of a text as NOCASE compares them, zero-padded, as two
// big-endian words: for texts without NUL bytes, different keys order the
// texts as `nocase_compare` does. `whole` tells whether the key holds the
// entire text, so that equal keys mean equal texts.
struct PrefixKey {
  uint64_t hi = 0, lo = 0;
  bool whole = true;
};
PrefixKey prefix_key(std::string_view s) {
  PrefixKey k;
  k.whole = s.size() <= 16 && s.find('\0') == std::string_view::npos;
  unsigned char b[16] = {};
  const std::size_t n = std::min<std::size_t>(s.size(), 16);
  for (std::size_t i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c == 0) {  // NOCASE stops here: leave the rest to the full comparison
      k.whole = false;
      break;
    }
    b[i] = static_cast<unsigned char>(naming::scan::ascii_lower(static_cast<char>(c)));
  }
  for (int i = 0; i < 8; ++i) k.hi = k.hi << 8 | b[i];
  for (int i = 8; i < 16; ++i) k.lo = k.lo << 8 | b[i];
  return k;
}

// The positions of `rows` in list order. The keys sit side by side, so that
// most comparisons stay within them and do not visit the records.
std::vector<std::size_t> list_positions(const std::vector<MapRecord>& rows) {
  struct Key {
    PrefixKey name, file;
    bool has_name;
    std::size_t row;
  };
  std::vector<Key> keys(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const MapRecord& m = rows[i];
    keys[i].has_name = m.display_name.has_value();
    if (m.display_name) keys[i].name = prefix_key(*m.display_name);
    keys[i].file = prefix_key(m.filename);
    keys[i].row = i;
  }
  auto before = [&](const Key& a, const Key& b) {
    if (a.has_name != b.has_name) return !a.has_name;
    if (a.has_name) {
      if (a.name.hi != b.name.hi) return a.name.hi < b.name.hi;
      if (a.name.lo != b.name.lo) return a.name.lo < b.name.lo;
      if (!a.name.whole || !b.name.whole) return list_order(rows[a.row], rows[b.row]);
    }
    if (a.file.hi != b.file.hi) return a.file.hi < b.file.hi;
    if (a.file.lo != b.file.lo) return a.file.lo < b.file.lo;
    if (!a.file.whole || !b.file.whole) return list_order(rows[a.row], rows[b.row]);
    return rows[a.row].id < rows[b.row].id;
  };
  std::sort(keys.begin(), keys.end(), before);
  std::vector<std::size_t> out(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) out[i] = keys[i].row;
  return out;
}

// Puts `rows[order[k]]` at position k, moving each record once within the
// vector (a second vector of records would cost as much again in memory).
void apply_order(std::vector<MapRecord>& rows, const std::vector<std::size_t>& order) {
  std::vector<bool> done(rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (done[k] || order[k] == k) continue;
    MapRecord held = std::move(rows[k]);
    std::size_t j = k;
    for (;;) {
      done[j] = true;
      const std::size_t from = order[j];
      if (from == k) {
        rows[j] = std::move(held);
        break;
      }
      rows[j] = std::move(rows[from]);
      j = from;
    }
  }
}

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

// The category of a row: the stored one when set by hand, else the one
// detected from the file name and the stored hint.
void set_category(MapRecord& m, std::optional<std::string> stored_mode, bool manual,
                  const std::optional<std::string>& hint, const naming::CategoryIndex& index) {
  m.detected_category = detect_category(m.filename, hint, index);
  if (manual) {
    m.category_source = "manual";
    m.game_mode = std::move(stored_mode);
  } else {
    m.category_source = "auto";
    m.game_mode = m.detected_category;
  }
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

// The columns of every other map that one map's record depends on: its
// place in the list order, its category (which a variant inherits) and the
// parts of its in-game name. Reading only these spares a single-map read the
// texts, tags and sub-selects of the whole library.
constexpr std::string_view kNameQuery =
    "SELECT id, filename, display_name, game_mode, creator, version, category_source, variant_label, variant_of, "
    "category_hint, pubg_prefix FROM maps";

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

// Aliases per category name, worked out once per distinct name.
class AliasCache {
 public:
  explicit AliasCache(const naming::KeywordTable& table) : table_(table) {}
  const std::vector<std::string>& get(const std::optional<std::string>& name) {
    if (!name) return empty_;
    auto it = cache_.find(*name);
    if (it == cache_.end()) it = cache_.emplace(*name, naming::category_aliases(table_, *name)).first;
    return it->second;
  }

 private:
  const naming::KeywordTable& table_;
  std::unordered_map<std::string, std::vector<std::string>> cache_;
  std::vector<std::string> empty_;
};

Result<naming::StoredNames> stored_version_names(Conn& c) {
  naming::StoredNames out;
  VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT stored_filename FROM map_versions WHERE stored_filename IS NOT NULL"));
  std::string lower;
  VT_TRY(st.each([&](Stmt& s) {
    text::to_lower_into(s.col_text(0), lower);
    out.insert(lower);
  }));
  return out;
}

// The request of one record, its file name left to the caller.
naming::NameRequest request_of(const MapRecord& m) {
  // The aliases stay out of the request: the builder below reads the
  // prepared rule, which already holds what they decide.
  naming::NameRequest r;
  r.id = m.id;
  r.display_name = m.display_name;
  r.category = m.game_mode;
  r.creator = m.creator;
  r.version = m.version;
  r.variant_label = m.variant_label;
  r.may_keep_contested = true;
  return r;
}

// In-game names of the requests, `preps[i]` being the prepared stem rule of
// request i (which also carries the category's aliases).
std::unordered_map<int64_t, std::string> names_of_requests(const std::vector<naming::NameRequest>& requests,
                                                           const std::vector<StemPrep>& preps,
                                                           const naming::NamingOptions& options,
                                                           const naming::StoredNames& stored) {
  // The builder is handed the request's own file-name text, so its address
  // names the request.
  std::unordered_map<const char*, std::size_t> index_of;
  index_of.reserve(requests.size());
  for (std::size_t i = 0; i < requests.size(); ++i) index_of.emplace(requests[i].current_file_name.data(), i);
  auto build = [&](const naming::StemNameInput& in) {
    auto it = index_of.find(in.current_file_name.data());
    assert(it != index_of.end());
    return compose_stem(preps[it->second], in.current_file_name, in.category, in.version, in.creator,
                        in.variant_label);
  };
  return naming::in_game_names(requests, options, stored, build);
}

// In-game names of records the caller keeps as they are.
std::unordered_map<int64_t, std::string> in_game_names_of(const std::vector<MapRecord>& maps,
                                                          const std::vector<StemPrep>& preps,
                                                          const naming::NamingOptions& options,
                                                          const naming::StoredNames& stored) {
  std::vector<naming::NameRequest> requests;
  requests.reserve(maps.size());
  for (const MapRecord& m : maps) {
    requests.push_back(request_of(m));
    requests.back().current_file_name = std::string(m.filename_without_prefix());
  }
  return names_of_requests(requests, preps, options, stored);
}

// The same for the records of a load: a file name without in-game prefix
// (nearly all of them) is lent to its request and given back afterwards
// instead of being copied. The prepared rules hold no view of it.
std::unordered_map<int64_t, std::string> in_game_names_lending(std::vector<MapRecord>& maps,
                                                               const std::vector<StemPrep>& preps,
                                                               const naming::NamingOptions& options,
                                                               const naming::StoredNames& stored) {
  std::vector<naming::NameRequest> requests;
  requests.reserve(maps.size());
  std::vector<bool> lent(maps.size());
  for (std::size_t i = 0; i < maps.size(); ++i) {
    MapRecord& m = maps[i];
    requests.push_back(request_of(m));
    const std::string_view bare = m.filename_without_prefix();
    if (bare.size() == m.filename.size()) {
      requests.back().current_file_name = std::move(m.filename);
      lent[i] = true;
    } else {
      requests.back().current_file_name = std::string(bare);
    }
  }
  auto names = names_of_requests(requests, preps, options, stored);
  for (std::size_t i = 0; i < maps.size(); ++i)
    if (lent[i]) maps[i].filename = std::move(requests[i].current_file_name);
  return names;
}

std::vector<StemPrep> prep_stems(const std::vector<MapRecord>& maps, const naming::KeywordTable& table) {
  AliasCache aliases(table);
  std::vector<StemPrep> preps(maps.size());
  for (std::size_t i = 0; i < maps.size(); ++i) {
    const MapRecord& m = maps[i];
    preps[i] = prep_stem(m.filename_without_prefix(), view(m.display_name), view(m.game_mode),
                         m.variant_label.has_value(), aliases.get(m.game_mode));
  }
  return preps;
}

void propose(MapRecord& m) {
  switch (m.status) {
    case MapStatus::Archived: m.proposed_filename = m.stem_filename; break;
    case MapStatus::Trashed: m.proposed_filename = m.filename; break;
    default:
      if (m.standby || !m.pubg_prefix) m.proposed_filename = m.pubg_filename;
      else m.proposed_filename = *m.pubg_prefix + m.pubg_filename;
  }
}

// List positions by map id: a table indexed by id when the ids are dense,
// as the catalog hands them out, so that the look-ups of the playlist and
// variant steps stay within a few pages; a hash map otherwise.
class IdIndex {
 public:
  explicit IdIndex(const std::vector<MapRecord>& maps) {
    int64_t top = 0;
    bool dense = true;
    for (const auto& m : maps) {
      if (m.id < 0) dense = false;
      top = std::max(top, m.id);
    }
    dense = dense && static_cast<uint64_t>(top) <= 4 * static_cast<uint64_t>(maps.size()) + 1024;
    if (dense) {
      table_.assign(static_cast<std::size_t>(top) + 1, kNone);
      for (std::size_t i = 0; i < maps.size(); ++i) table_[static_cast<std::size_t>(maps[i].id)] = i;
    } else {
      hashed_.reserve(maps.size());
      for (std::size_t i = 0; i < maps.size(); ++i) hashed_.emplace(maps[i].id, i);
    }
    dense_ = dense;
  }
  std::optional<std::size_t> find(int64_t id) const {
    if (dense_) {
      if (id < 0 || static_cast<uint64_t>(id) >= table_.size() || table_[static_cast<std::size_t>(id)] == kNone)
        return std::nullopt;
      return table_[static_cast<std::size_t>(id)];
    }
    if (auto it = hashed_.find(id); it != hashed_.end()) return it->second;
    return std::nullopt;
  }

 private:
  static constexpr std::size_t kNone = SIZE_MAX;
  bool dense_ = false;
  std::vector<std::size_t> table_;
  std::unordered_map<int64_t, std::size_t> hashed_;
};

// Candidates sharing one word key, summarised so that a marker's matches are
// settled without walking them: how many, the only one, whether all carry
// one and the same hash, and the best by rank.
struct Group {
  std::size_t size = 0;
  std::size_t first = 0;  // candidate index
  std::size_t best = 0;
  bool same_hash = false;
  const std::string* hash = nullptr;
};

void join_words_into(const naming::WordSet& words, std::string& k) {
  k.clear();
  for (const auto& w : words) {
    k += w;
    k += '\x1f';
  }
}

// A map that may be the base of a variant.
struct Candidate {
  std::size_t map = 0;  // index into the list
  int score = -1;  // completeness, worked out when a group has to rank it
};

int completeness(const MapRecord& m) {
  naming::ScoreFields f;
  f.id = m.id;
  f.installed = m.status == MapStatus::Installed;
  f.creator = m.creator;
  f.version = m.version;
  auto copy = [](std::optional<std::string>& to, OptView from) {
    if (from) to.emplace(*from);
  };
  copy(f.thumbnail_path, m.thumbnail_path());
  copy(f.notes, m.notes());
  copy(f.source_url, m.source_url());
  copy(f.summary, m.summary());
  copy(f.description, m.description());
  f.rating = m.rating;
  f.tag_count = m.tags.size();
  f.playlist_count = m.playlist_ids.size();
  f.variant_count = m.variant_count;
  return naming::completeness_score(f).score;
}

void variant_steps(std::vector<MapRecord>& maps, const IdIndex& by_id, const std::unordered_set<int64_t>& dismissed) {
  // Counts: non-trashed variants per base.
  for (const auto& m : maps)
    if (m.status != MapStatus::Trashed && m.variant_of)
      if (auto at = by_id.find(*m.variant_of)) ++maps[*at].variant_count;

  std::vector<Candidate> cands;
  cands.reserve(maps.size());

  // Which candidate is the better base: installed first, then the richer
  // record, then the lower id.
  auto score = [&](Candidate& c) {
    if (c.score < 0) c.score = completeness(maps[c.map]);
    return c.score;
  };
  auto better = [&](std::size_t a, std::size_t b) {
    const MapRecord& x = maps[cands[a].map];
    const MapRecord& y = maps[cands[b].map];
    const bool xi = x.status == MapStatus::Installed, yi = y.status == MapStatus::Installed;
    if (xi != yi) return xi;
    if (int sa = score(cands[a]), sb = score(cands[b]); sa != sb) return sa > sb;
    return x.id < y.id;
  };
  auto id_of = [&](std::size_t ci) { return maps[cands[ci].map].id; };

  // Index: equal base words, and equal base words with one shared side word.
  std::unordered_map<std::string, Group> by_base, by_side;
  by_base.reserve(maps.size());
  by_side.reserve(maps.size() * 2);
  auto add = [&](Group& g, std::size_t ci) {
    const auto& hash = maps[cands[ci].map].file_hash;
    if (g.size == 0) {
      g.first = g.best = ci;
      g.same_hash = hash.has_value();
      g.hash = hash ? &*hash : nullptr;
    } else {
      if (better(ci, g.best)) g.best = ci;
      if (g.same_hash && !(hash && *hash == *g.hash)) g.same_hash = false;
    }
    ++g.size;
  };
  // One key buffer for all insertions and look-ups: a key is copied only
  // when it is new to its index.
  std::string base, key;
  auto side_key = [&](const std::string& w) -> const std::string& {
    key.assign(base).append(1, '\x1e').append(w);
    return key;
  };
  // A candidate's words go into the index at once and are dropped: only the
  // groups are needed afterwards.
  auto index = [&](const naming::NameSignature& sig) {
    if (sig.base_words.empty()) return;
    const std::size_t ci = cands.size() - 1;
    join_words_into(sig.base_words, base);
    add(by_base[base], ci);
    for (const auto& w : sig.side_words) add(by_side[side_key(w)], ci);
  };

  // Markers and base candidates from one parse of each stem. A map without
  // variant label outside the trash has a marker exactly when its stem has a
  // variant part or a variant word among its name or creator words; it is a
  // candidate when it has none (its name words are then the signature words
  // as they are) or its hint was dismissed.
  std::vector<std::optional<naming::VariantMarker>> markers(maps.size());
  for (std::size_t i = 0; i < maps.size(); ++i) {
    const MapRecord& m = maps[i];
    if (m.variant_label || m.status == MapStatus::Trashed) continue;
    const naming::FileNameParts parts = naming::parse_file_name_builtin(m.stem_filename);
    naming::SignatureWords words = naming::signature_words(parts);
    markers[i] = naming::variant_marker(parts, words);
    if (markers[i] && !dismissed.contains(m.id)) continue;
    cands.push_back(Candidate{i});
    index(naming::name_signature(parts, std::move(words)));
  }

  for (std::size_t i = 0; i < maps.size(); ++i) {
    if (!markers[i] || dismissed.count(maps[i].id)) continue;
    const auto& mk = *markers[i];
    std::optional<int64_t> of;
    if (!mk.base_words.empty()) {
      join_words_into(mk.base_words, base);
      std::vector<const Group*> groups;
      if (mk.side_words.empty()) {
        if (auto it = by_base.find(base); it != by_base.end()) groups.push_back(&it->second);
      } else {
        for (const auto& w : mk.side_words)
          if (auto it = by_side.find(side_key(w)); it != by_side.end()) groups.push_back(&it->second);
      }
      if (!groups.empty()) {
        // One distinct match when every group holds the same single candidate.
        bool single = true;
        for (const Group* g : groups)
          if (g->size != 1 || id_of(g->first) != id_of(groups[0]->first)) single = false;
        if (single) {
          of = id_of(groups[0]->first);
        } else {
          bool same = groups[0]->same_hash;
          for (const Group* g : groups)
            if (!same || !g->same_hash || *g->hash != *groups[0]->hash) same = false;
          if (same) {
            std::size_t best = groups[0]->best;
            for (const Group* g : groups)
              if (better(g->best, best)) best = g->best;
            of = id_of(best);
          }
        }
      }
    }
    maps[i].variant_suggestion = VariantSuggestion{of, mk.label, mk.fix};
  }
}

// Whether a map gets a variant suggestion worked out: outside the trash,
// without variant label, with a variant marker in its stem and the hint not
// dismissed. Its candidates are then all other maps.
bool wants_suggestion(const MapRecord& m, const std::unordered_set<int64_t>& dismissed) {
  if (m.variant_label || m.status == MapStatus::Trashed || dismissed.contains(m.id)) return false;
  const naming::FileNameParts parts = naming::parse_file_name_builtin(m.stem_filename);
  return naming::variant_marker(parts, naming::signature_words(parts)).has_value();
}

// The playlists of one map in playlist list order, and whether one of them is
// the favourites: what the listing's playlist step gives that map.
Status playlists_of(Conn& c, MapRecord& m) {
  VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT p.id, p.is_favorites FROM playlist_maps pm "
                                   "JOIN playlists p ON p.id = pm.playlist_id WHERE pm.map_id = ?1 "
                                   "ORDER BY p.position, p.id, pm.position"));
  VT_TRY(st.bind_all(m.id));
  return st.each([&](Stmt& s) {
    m.playlist_ids.push_back(s.col_int(0));
    if (s.col_int(1) != 0) m.favorite = true;
  });
}

// Variants take their base's category as mapped from the base's own row;
// then every map's stem. The prepared stem rules, for the in-game names.
std::vector<StemPrep> stems_of(std::vector<MapRecord>& maps, const IdIndex& by_id,
                               const naming::KeywordTable& table) {
  std::vector<std::pair<std::size_t, std::optional<std::string>>> inherit;
  for (std::size_t i = 0; i < maps.size(); ++i) {
    const MapRecord& m = maps[i];
    if (m.manual_category() || !m.variant_of) continue;
    if (auto at = by_id.find(*m.variant_of)) inherit.emplace_back(i, maps[*at].game_mode);
  }
  for (auto& [i, mode] : inherit) {
    maps[i].game_mode = mode;
    maps[i].detected_category = std::move(mode);
  }
  std::vector<StemPrep> preps = prep_stems(maps, table);
  for (std::size_t i = 0; i < maps.size(); ++i) {
    MapRecord& m = maps[i];
    m.stem_filename = compose_stem(preps[i], m.filename_without_prefix(), view(m.game_mode), view(m.version),
                                   view(m.creator), view(m.variant_label));
  }
  return preps;
}

// Whether the map `id` wants a variant suggestion, from its own row and its
// base's: its stem needs no other map. False for an id without map.
Result<bool> suggestion_wanted(Conn& c, const naming::CategoryIndex& index, const naming::KeywordTable& table,
                               int64_t id) {
  std::vector<MapRecord> maps;
  std::unordered_set<int64_t> dismissed;
  VT_TRY_ASSIGN(Stmt st, c.prepare(std::string(kNameQuery) + " WHERE id = ?1 OR id = "
                                   "(SELECT variant_of FROM maps WHERE id = ?1)"));
  VT_TRY(st.bind_all(id));
  std::optional<std::string> hint;
  VT_TRY(st.each([&](Stmt& s) { return name_fields_from_row(s, index, maps.emplace_back(), hint); }));
  VT_TRY_ASSIGN(Stmt own, c.prepare("SELECT status, variant_hint_dismissed FROM maps WHERE id = ?1"));
  VT_TRY(own.bind_all(id));
  VT_TRY_ASSIGN(bool found, own.step());
  if (!found) return false;
  const MapStatus status = status_of(own.col_text(0)).value_or(MapStatus::Installed);
  if (own.col_int(1) != 0) dismissed.insert(id);
  VT_TRY(own.reset());
  const IdIndex by_id(maps);
  stems_of(maps, by_id, table);
  MapRecord& m = maps[*by_id.find(id)];
  m.status = status;
  return wants_suggestion(m, dismissed);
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

// How much of the library a derivation reads in full.
enum class Scope {
  All,        // the listing: every record
  OneMap,     // one record; the others only by their name fields
  OneOfAll,   // one record, derived from every record in full
};

// The records of the listing, or the one record of `only`. That record
// depends on the others through the list order, the category a variant
// inherits and the in-game names, which collide across the whole library
// (the keeper of a shared name going by list order): those steps run over
// every map. The playlists and the variant steps run for that map alone,
// unless it wants a suggestion, whose candidates are all maps in full.
Result<std::vector<MapRecord>> derive_maps(Conn& c, Scope scope, std::optional<int64_t> only) {
  VT_TRY_ASSIGN(naming::KeywordTable table, category_keywords(c));
  naming::CategoryIndex index(table);
  if (scope == Scope::OneMap) {
    VT_TRY_ASSIGN(bool wants, suggestion_wanted(c, index, table, *only));
    if (wants) scope = Scope::OneOfAll;
  }

  std::vector<MapRecord> maps;
  std::unordered_set<int64_t> dismissed;
  VT_TRY(read_rows(c, index, scope == Scope::OneMap ? only : std::nullopt, maps, dismissed));

  const IdIndex by_id(maps);
  std::optional<std::size_t> target;
  if (only) {
    target = by_id.find(*only);
    if (!target) return std::vector<MapRecord>{};
  }
  const std::vector<StemPrep> preps = stems_of(maps, by_id, table);

  const bool every_map = !target || wants_suggestion(maps[*target], dismissed);
  // Decided up front from the map's own rows; should the full rows say
  // otherwise, the answer is derived from every map in full.
  if (every_map && scope == Scope::OneMap) return derive_maps(c, Scope::OneOfAll, only);
  if (!every_map) {
    MapRecord& m = maps[*target];
    VT_TRY(playlists_of(c, m));
    VT_TRY_ASSIGN(int64_t variants, c.query_int("SELECT COUNT(*) FROM maps WHERE variant_of = ?1 "
                                                "AND status IS NOT 'trashed'", m.id));
    m.variant_count = static_cast<uint64_t>(variants);
  } else {
    // Playlists, in list order.
    VT_TRY_ASSIGN(std::vector<PlaylistInfo> playlists, list_playlists(c));
    for (const auto& p : playlists) {
      for (int64_t mid : p.map_ids) {
        auto at = by_id.find(mid);
        if (!at) continue;
        maps[*at].playlist_ids.push_back(p.id);
        if (p.is_favorites) maps[*at].favorite = true;
      }
    }
    variant_steps(maps, by_id, dismissed);
  }

  VT_TRY_ASSIGN(naming::NamingOptions options, get_naming_options(c));
  VT_TRY_ASSIGN(naming::StoredNames stored, stored_version_names(c));
  auto names = in_game_names_lending(maps, preps, options, stored);
  auto finish = [&](MapRecord& m) {
    if (auto it = names.find(m.id); it != names.end()) m.pubg_filename = std::move(it->second);
    propose(m);
  };
  if (!target) {
    for (auto& m : maps) finish(m);
    return maps;
  }
  std::vector<MapRecord> one;
  one.push_back(std::move(maps[*target]));
  finish(one.front());
  return one;
}

}  // namespace

Result<std::vector<MapRecord>> load_maps(Conn& c) { return derive_maps(c, Scope::All, std::nullopt); }

Result<std::vector<MapRecord>> list_maps(Db& db) {
  return db.with([](Conn& c) { return load_maps(c); });
}

Result<std::optional<MapRecord>> get_map(Conn& c, int64_t id) {
  VT_TRY_ASSIGN(auto maps, derive_maps(c, Scope::OneMap, id));
  if (maps.empty()) return std::optional<MapRecord>{};
  return std::optional<MapRecord>(std::move(maps.front()));
}

Result<std::optional<MapRecord>> get_map(Db& db, int64_t id) {
  return db.with([id](Conn& c) { return get_map(c, id); });
}

Result<std::vector<PlaylistInfo>> list_playlists(Conn& c) {
  std::vector<PlaylistInfo> out;
  std::unordered_map<int64_t, std::size_t> by_id;
  {
    VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT id, name, position, active, is_favorites, theme_category_id, "
                                     "collection_id FROM playlists ORDER BY position, id"));
    VT_TRY(st.each([&](Stmt& s) {
      PlaylistInfo p;
      p.id = s.col_int(0);
      p.name = s.col_text(1);
      p.position = s.col_int(2);
      p.active = s.col_int(3) != 0;
      p.is_favorites = s.col_int(4) != 0;
      p.theme_category_id = s.col_opt_int(5);
      p.collection_id = s.col_opt_int(6);
      by_id.emplace(p.id, out.size());
      out.push_back(std::move(p));
    }));
  }
  VT_TRY_ASSIGN(auto archived, archived_playlist_ids(c));
  VT_TRY_ASSIGN(auto quick, playlist_id_from_setting(c));
  for (auto& p : out) {
    p.archived = archived.count(p.id) > 0;
    p.is_quick = quick && *quick == p.id;
  }
  // The primary key's index gives the first sort key only, and reading the
  // position through it looks up every row; one pass over the table and a
  // sort of the small rows costs less.
  VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT playlist_id, map_id FROM playlist_maps NOT INDEXED "
                                   "ORDER BY playlist_id, position, map_id"));
  VT_TRY(st.each([&](Stmt& s) {
    if (auto it = by_id.find(s.col_int(0)); it != by_id.end()) out[it->second].map_ids.push_back(s.col_int(1));
  }));
  return out;
}

Result<std::vector<PlaylistInfo>> list_playlists(Db& db) {
  return db.with([](Conn& c) { return list_playlists(c); });
}

Result<PubgSelection> pubg_selection(Conn& c) {
  VT_TRY_ASSIGN(auto cats, pubg_categories(c));
  PubgSelection sel;
  if (!cats.empty()) {
    sel.kind = PubgSelection::Kind::Categories;
    sel.categories = std::move(cats);
    return sel;
  }
  VT_TRY_ASSIGN(auto lists, list_playlists(c));
  for (const auto& p : lists) {
    if (p.active) {
      sel.kind = PubgSelection::Kind::Playlist;
      sel.playlist_id = p.id;
      return sel;
    }
  }
  return sel;
}

Result<std::unordered_map<int64_t, std::string>> pubg_file_names(Conn& c, const std::vector<MapRecord>& maps) {
  VT_TRY_ASSIGN(naming::KeywordTable table, category_keywords(c));
  VT_TRY_ASSIGN(naming::NamingOptions options, get_naming_options(c));
  VT_TRY_ASSIGN(naming::StoredNames stored, stored_version_names(c));
  return in_game_names_of(maps, prep_stems(maps, table), options, stored);
}

// ---- JSON ----
//
// The listing is the largest answer the program sends, so the records are
// written straight as text: each key with its punctuation is one literal,
// numbers go through to_chars, and a string is copied in runs between the
// bytes that need escaping.

void append_json_string(std::string& out, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  const std::size_t start = out.size();
  out += '"';
  std::size_t run = 0;  // start of the bytes not yet copied
  bool checked = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Eight bytes at a time while none of them needs a look: no control
    // character, quote, backslash or byte of a multi-byte character.
    while (i + 8 <= s.size()) {
      uint64_t x;
      std::memcpy(&x, s.data() + i, 8);
      constexpr uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
      const uint64_t quote = x ^ (ones * '"'), slash = x ^ (ones * '\\');
      const uint64_t flagged = ((x - ones * 0x20) | (quote - ones) | (slash - ones) | x) & high;
      // A borrow can only raise false alarms, which the byte loop settles.
      if (flagged) break;
      i += 8;
    }
    if (i >= s.size()) break;
    unsigned char u = static_cast<unsigned char>(s[i]);
    if (u >= 0x20 && u != '"' && u != '\\' && u < 0x80) continue;
    if (u >= 0x80) {
      // Everything before the first such byte is ASCII, so the rest decides
      // whether the text is well-formed; if not, write the repaired text.
      if (!checked && !text::is_valid_utf8(s.substr(i))) {
        out.resize(start);
        append_json_string(out, text::to_valid_utf8(s));
        return;
      }
      checked = true;
      continue;
    }
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (u) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        out += "\\u00";
        out += hex[u >> 4];
        out += hex[u & 15];
    }
  }
  out.append(s.data() + run, s.size() - run);
  out += '"';
}

namespace {

// `key` is the key with its punctuation, e.g. ",\"notes\":".
template <std::size_t N>
void put(std::string& out, const char (&key)[N]) {
  out.append(key, N - 1);
}
template <class I>
void put_int(std::string& out, I v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}
template <std::size_t N>
void put_str(std::string& out, const char (&key)[N], std::string_view v) {
  put(out, key);
  append_json_string(out, v);
}
template <std::size_t N>
void put_opt_str(std::string& out, const char (&key)[N], const std::optional<std::string>& v) {
  put(out, key);
  if (v) append_json_string(out, *v);
  else out.append("null", 4);
}
template <std::size_t N>
void put_bool(std::string& out, const char (&key)[N], bool v) {
  put(out, key);
  if (v) out.append("true", 4);
  else out.append("false", 5);
}
template <std::size_t N>
void put_opt_str(std::string& out, const char (&key)[N], std::optional<std::string_view> v) {
  put(out, key);
  if (v) append_json_string(out, *v);
  else out.append("null", 4);
}
template <std::size_t N, class I>
void put_opt_int(std::string& out, const char (&key)[N], const std::optional<I>& v) {
  put(out, key);
  if (v) put_int(out, *v);
  else out.append("null", 4);
}

}  // namespace

void append_map_json(std::string& out, const MapRecord& m) {
  put(out, "{\"id\":");
  put_int(out, m.id);
  put_str(out, ",\"filename\":", m.filename);
  put_opt_str(out, ",\"displayName\":", m.display_name);
  put_opt_str(out, ",\"gameMode\":", m.game_mode);
  put_str(out, ",\"categorySource\":", m.category_source);
  put_opt_str(out, ",\"detectedCategory\":", m.detected_category);
  put_str(out, ",\"proposedFilename\":", m.proposed_filename);
  put_opt_str(out, ",\"downloadHost\":", m.download_host());
  put_opt_str(out, ",\"creator\":", m.creator);
  put_opt_str(out, ",\"version\":", m.version);
  put_str(out, ",\"status\":", status_text(m.status));
  put_opt_str(out, ",\"thumbnailPath\":", m.thumbnail_path());
  put_opt_str(out, ",\"thumbnailFit\":", m.thumbnail_fit);
  put_opt_str(out, ",\"notes\":", m.notes());
  put_opt_int(out, ",\"rating\":", m.rating);
  put(out, ",\"tags\":[");
  for (std::size_t i = 0; i < m.tags.size(); ++i) {
    if (i) out += ',';
    append_json_string(out, m.tags[i]);
  }
  out += ']';
  put_opt_str(out, ",\"fileHash\":", m.file_hash);
  put_opt_int(out, ",\"fileSize\":", m.file_size);
  put_opt_str(out, ",\"showroomId\":", m.showroom_id());
  put_opt_str(out, ",\"lastSyncedAt\":", m.last_synced_at());
  put_opt_str(out, ",\"sourceUrl\":", m.source_url());
  put_opt_str(out, ",\"summary\":", m.summary());
  put_opt_str(out, ",\"description\":", m.description());
  put_opt_str(out, ",\"originalFilename\":", m.original_filename());
  put_str(out, ",\"stemFilename\":", m.stem_filename);
  put_str(out, ",\"pubgFilename\":", m.pubg_filename);
  put_opt_str(out, ",\"variantLabel\":", m.variant_label);
  put_bool(out, ",\"variantFix\":", m.variant_fix);
  put_opt_int(out, ",\"variantOf\":", m.variant_of);
  put_opt_str(out, ",\"variantBaseLabel\":", m.variant_base_label);
  put_bool(out, ",\"variantOutdated\":", m.variant_outdated);
  put(out, ",\"variantCount\":");
  put_int(out, m.variant_count);
  if (m.variant_suggestion) {
    put_opt_int(out, ",\"variantSuggestion\":{\"of\":", m.variant_suggestion->of);
    put_str(out, ",\"label\":", m.variant_suggestion->label);
    put_bool(out, ",\"fix\":", m.variant_suggestion->fix);
    out += '}';
  } else {
    put(out, ",\"variantSuggestion\":null");
  }
  put_bool(out, ",\"standby\":", m.standby);
  put_opt_str(out, ",\"pubgPrefix\":", m.pubg_prefix);
  put_bool(out, ",\"favorite\":", m.favorite);
  put(out, ",\"playlistIds\":[");
  for (std::size_t i = 0; i < m.playlist_ids.size(); ++i) {
    if (i) out += ',';
    put_int(out, m.playlist_ids[i]);
  }
  out += ']';
  put_opt_str(out, ",\"trashedAt\":", m.trashed_at());
  put(out, ",\"trashedFrom\":");
  if (m.trashed_from) append_json_string(out, status_text(*m.trashed_from));
  else out.append("null", 4);
  put_str(out, ",\"addedAt\":", m.added_at());
  put_str(out, ",\"updatedAt\":", m.updated_at());
  out += '}';
}

std::string maps_json(const std::vector<MapRecord>& maps) {
  // About 1 KiB a record; room for a little more saves growing a large
  // buffer near the end.
  std::string out;
  out.reserve(maps.size() * 1280 + 2);
  out += '[';
  for (std::size_t i = 0; i < maps.size(); ++i) {
    if (i) out += ',';
    append_map_json(out, maps[i]);
  }
  out += ']';
  return out;
}

}  // namespace vantrel::db
