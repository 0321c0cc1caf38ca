/*
 * Stores program settings as text and gives callers typed readings of them: flags, JSON lists and
 * a playlist id. Every typed reader goes through `get_setting`, parses the text and turns a
 * missing or unreadable value into its default, while a database error is passed on. Lists are
 * written back as compact JSON, and an empty one removes its key instead of storing an empty
 * array. The quick collection spans two tables, since its playlist row and the setting naming it
 * have to be written together. The `Db` members wrap the `Conn` functions in `with`, which holds
 * the lock for the whole call.
 */
#include "db/settings.hpp"

#include <charconv>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/text.hpp"

namespace vantrel::db {

Result<std::optional<std::string>> get_setting(Conn& c, std::string_view key) {
  return c.query_opt_text("SELECT value FROM settings WHERE key = ?1", key);
}

Status set_setting(Conn& c, std::string_view key, std::optional<std::string_view> value) {
  // Only a missing value deletes; an empty string is a value and is stored.
  if (!value) return delete_setting(c, key);
  return c.run(
      "INSERT INTO settings (key, value) VALUES (?1, ?2) "
      "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
      key, *value);
}

Status delete_setting(Conn& c, std::string_view key) {
  return c.run("DELETE FROM settings WHERE key = ?1", key);
}

Result<std::string> setting_value(Conn& c, std::string_view key) {
  VT_TRY_ASSIGN(auto v, get_setting(c, key));
  if (!v) return Error::db("Query returned no rows");
  return std::move(*v);
}

Result<bool> setting_flag(Conn& c, std::string_view key, bool fallback) {
  auto read = get_setting(c, key);
  // A failed read is returned as an error and not covered up by `fallback`, which stands in only
  // for an absent or unknown text.
  if (!read) return std::move(read).error();
  const auto& v = read.value();
  if (v && *v == "1") return true;
  if (v && *v == "0") return false;
  return fallback;
}

Result<bool> setup_done(Conn& c) {
  VT_TRY_ASSIGN(auto v, get_setting(c, kSetupDone));
  // Leans the opposite way from `trash_auto_purge`: absent or odd text counts as done here, but as
  // off there.
  return !(v && *v == "0");
}

Result<bool> trash_auto_purge(Conn& c) {
  VT_TRY_ASSIGN(auto v, get_setting(c, kTrashAutoPurge));
  return v && *v == "1";
}

namespace {
std::optional<nlohmann::json> parse_array(std::string_view text) {
  // Without exceptions, a syntax error gives a discarded value. The parser reads to the end of the
  // text, so `[1] x` is refused as well.
  auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_array()) return std::nullopt;
  return j;
}
}  // namespace

std::optional<std::vector<std::string>> parse_string_list(std::string_view text) {
  auto j = parse_array(text);
  if (!j) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& e : *j) {
    // One wrong element rejects the whole list: `["a", 1]` gives none, not `a`.
    if (!e.is_string()) return std::nullopt;
    out.push_back(e.get<std::string>());
  }
  return out;
}

std::optional<std::vector<int64_t>> parse_id_list(std::string_view text) {
  auto j = parse_array(text);
  if (!j) return std::nullopt;
  std::vector<int64_t> out;
  for (const auto& e : *j) {
    // The parser stores numbers without a minus sign as unsigned and negative ones as signed, and
    // `is_number_integer` is true for both. So -5 takes this branch and 5 the next.
    // 9223372036854775808 is one above the largest int64_t and rejects the list, as does 1.0,
    // which is a floating-point number.
    if (e.is_number_integer() && !e.is_number_unsigned()) {
      out.push_back(e.get<int64_t>());
    } else if (e.is_number_unsigned() &&
               e.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      out.push_back(static_cast<int64_t>(e.get<uint64_t>()));
    } else {
      return std::nullopt;
    }
  }
  return out;
}

std::string string_list_json(const std::vector<std::string>& items) {
  // Stored texts are valid UTF-8; anything else is replaced rather than failing.
  nlohmann::json j = nlohmann::json::array();
  for (const auto& s : items) j.push_back(s);
  // -1 means no line breaks or indentation, and `false` leaves non-ASCII letters unescaped. The
  // default error handler would throw on invalid UTF-8.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string id_list_json(const std::vector<int64_t>& ids) {
  std::string out = "[";
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(ids[i]);
  }
  out += ']';
  return out;
}

Result<std::vector<std::string>> pubg_categories(Conn& c) {
  VT_TRY_ASSIGN(auto v, get_setting(c, kPubgCategories));
  if (!v) return std::vector<std::string>{};
  // An unreadable value counts as no selection, not as an error.
  return parse_string_list(*v).value_or(std::vector<std::string>{});
}

Result<std::vector<std::string>> pubg_categories(Db& db) {
  return db.with([](Conn& c) { return pubg_categories(c); });
}

Result<std::vector<std::string>> selected_category_names(Db& db) { return pubg_categories(db); }

Status set_pubg_categories(Conn& c, const std::vector<std::string>& names) {
  std::vector<std::string> kept, forms;
  for (const auto& n : names) {
    // Only this form is compared; the name is kept as given. From " Aim" and "aim" the list keeps
    // " Aim", with its space.
    std::string form = text::to_lower(text::trim(n));
    bool seen = false;
    for (const auto& f : forms) {
      if (f == form) {
        seen = true;
        break;
      }
    }
    if (seen) continue;
    forms.push_back(std::move(form));
    kept.push_back(n);
  }
  if (kept.empty()) return delete_setting(c, kPubgCategories);
  return set_setting(c, kPubgCategories, string_list_json(kept));
}

Result<std::set<int64_t>> archived_playlist_ids(Conn& c) {
  VT_TRY_ASSIGN(auto v, get_setting(c, kArchivedPlaylists));
  std::set<int64_t> out;
  if (!v) return out;
  // An unreadable list leaves the set empty, so no playlist counts as archived.
  if (auto ids = parse_id_list(*v)) out.insert(ids->begin(), ids->end());
  return out;
}

Status write_archived_playlists(Conn& c, const std::set<int64_t>& ids) {
  if (ids.empty()) return delete_setting(c, kArchivedPlaylists);
  return set_setting(c, kArchivedPlaylists, id_list_json(std::vector<int64_t>(ids.begin(), ids.end())));
}

Result<std::vector<int64_t>> fill_infos_not_found(Conn& c) {
  VT_TRY_ASSIGN(auto v, get_setting(c, kFillInfosNotFound));
  if (!v) return std::vector<int64_t>{};
  auto ids = parse_id_list(*v).value_or(std::vector<int64_t>{});
  // The set sorts and drops repeats: `[9,2,9]` comes back as 2, 9.
  std::set<int64_t> s(ids.begin(), ids.end());
  return std::vector<int64_t>(s.begin(), s.end());
}

Status upsert_setting(Db& db, bool done) { return db.store_setup_done(done); }

Result<std::optional<std::string>> inbox_folder_setting(Db& db) { return db.get_setting(kInboxFolder); }

Status set_inbox_folder_setting(Db& db, std::optional<std::string_view> path) {
  return db.set_setting(kInboxFolder, path);
}

bool path_within(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code e1, e2;
  auto rp = std::filesystem::canonical(path, e1);
  auto rf = std::filesystem::canonical(folder, e2);
  // `canonical` fails for a path that does not exist. If either side fails, both texts are used as
  // given, so a resolved path is never compared with an unresolved one.
  const auto& p = (e1 || e2) ? path : rp;
  const auto& f = (e1 || e2) ? folder : rf;
  auto pi = p.begin();
  for (auto fi = f.begin(); fi != f.end(); ++fi) {
    // A trailing separator gives an empty last component; it adds nothing.
    if (fi->empty() && std::next(fi) == f.end()) break;
    // Whole components are compared, so `maps/ab/x` is not within `maps/a`, although the text
    // begins alike. A path that ends before the folder does is outside it.
    if (pi == p.end() || *pi != *fi) return false;
    ++pi;
  }
  return true;
}

std::optional<int64_t> parse_decimal_i64(std::string_view text) {
  if (text.empty()) return std::nullopt;
  size_t start = 0;
  bool neg = false;
  if (text[0] == '+' || text[0] == '-') {
    neg = text[0] == '-';
    start = 1;
  }
  std::string_view digits = text.substr(start);
  if (digits.empty()) return std::nullopt;
  // Checked before the conversion so that a second sign, as in "+-5", is refused.
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return std::nullopt;
  }
  // `from_chars` takes a minus but no plus, so only the minus is put back. Converting with the
  // sign in place lets -9223372036854775808 through, while the same digits without it are out of
  // range and give none.
  std::string buf = neg ? "-" : "";
  buf.append(digits);
  int64_t v = 0;
  auto [ptr, ec] = std::from_chars(buf.data(), buf.data() + buf.size(), v);
  if (ec != std::errc() || ptr != buf.data() + buf.size()) return std::nullopt;
  return v;
}

Result<std::optional<int64_t>> playlist_id_from_setting(Conn& c) {
  VT_TRY_ASSIGN(auto v, get_setting(c, kQuickPlaylist));
  if (!v) return std::optional<int64_t>{};
  auto id = parse_decimal_i64(*v);
  if (!id) return std::optional<int64_t>{};
  // The stored id can outlive its playlist; it then counts as not set, and
  // `ensure_quick_collection` makes a new one.
  VT_TRY_ASSIGN(bool found, c.exists("SELECT 1 FROM playlists WHERE id = ?1", *id));
  if (!found) return std::optional<int64_t>{};
  return id;
}

Result<int64_t> ensure_quick_collection(Conn& c) {
  VT_TRY_ASSIGN(auto existing, playlist_id_from_setting(c));
  if (existing) return *existing;
  // The first free name of the series; a failing check ends the search with
  // its error (a database that keeps failing would never free a name).
  std::string name;
  // With "Schnellsammlung" and "Schnellsammlung (2)" taken, the third round finds "Schnellsammlung
  // (3)". The comparison ignores ASCII case, so "schnellsammlung" blocks the first name too.
  for (int64_t n = 1;; ++n) {
    std::string candidate = n == 1 ? "Schnellsammlung" : "Schnellsammlung (" + std::to_string(n) + ")";
    VT_TRY_ASSIGN(bool taken, c.exists("SELECT 1 FROM playlists WHERE name = ?1 COLLATE NOCASE", candidate));
    if (!taken) {
      name = std::move(candidate);
      break;
    }
  }
  // Inside a caller's transaction a savepoint keeps the two writes together.
  auto write = [&]() -> Result<int64_t> {
    VT_TRY(c.run("INSERT INTO playlists (name, position) VALUES (?1, 0)", name));
    // Must be read before `set_setting`, whose own insert could replace it.
    int64_t id = c.last_insert_rowid();
    VT_TRY(set_setting(c, kQuickPlaylist, std::to_string(id)));
    return id;
  };
  // SQLite does not allow a second BEGIN inside an open transaction.
  if (c.in_transaction()) {
    VT_TRY_ASSIGN(auto sp, c.savepoint("ensure_quick_collection"));
    VT_TRY_ASSIGN(int64_t id, write());
    VT_TRY(sp.release());
    return id;
  }
  VT_TRY_ASSIGN(auto tx, c.begin());
  VT_TRY_ASSIGN(int64_t id, write());
  VT_TRY(tx.commit());
  return id;
}

// ---- Db members -------------------------------------------------------------

Result<std::optional<std::string>> Db::get_setting(std::string_view key) {
  // The `db::` is needed: inside the class the plain name would find this member and not the free
  // function.
  return with([&](Conn& c) { return db::get_setting(c, key); });
}

Status Db::set_setting(std::string_view key, std::optional<std::string_view> value) {
  return with([&](Conn& c) { return db::set_setting(c, key, value); });
}

Status Db::store_setup_done(bool done) {
  return with([&](Conn& c) { return db::set_setting(c, kSetupDone, done ? "1" : "0"); });
}

Result<int64_t> Db::ensure_quick_collection() {
  // One lock covers the name search and both writes, so no other caller of this `Db` can take the
  // name in between.
  return with([](Conn& c) { return db::ensure_quick_collection(c); });
}

}  // namespace vantrel::db
