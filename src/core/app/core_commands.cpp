/*
 * Each handler takes its arguments out of Args in order, does its work on the catalog, the host or
 * the data folder and answers JSON, where null stands for "no result" or "nothing there". The
 * VT_TRY macros leave a handler at the first error, so a refused argument stops it before anything
 * is written. The not-found list is the one setting that is read, changed and written back here,
 * which is why it alone takes the connection's lock and a transaction; its stored text is written
 * and read by one pair of helpers.
 */
#include "core/app/core_commands.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <limits>

#include "core/app/ui_state.hpp"
#include "core/language.hpp"
#include "db/db.hpp"

namespace vantrel::app::core_commands {

namespace {

constexpr std::string_view kSetupDone = "setup.done";
constexpr std::string_view kWhatsNewSeen = "whats_new.seen";
constexpr std::string_view kFillInfosNotFound = "fill_infos.not_found";

// The not-found list as stored: a JSON array of signed 64-bit ids. Anything
// else reads as empty. The result is ascending, each id once.
std::vector<int64_t> parse_id_list(const std::optional<std::string>& stored) {
  std::vector<int64_t> ids;
  if (!stored) return ids;
  // With exceptions turned off by the last argument, broken JSON comes back as a discarded value.
  auto v = nlohmann::json::parse(*stored, nullptr, false);
  if (v.is_discarded() || !v.is_array()) return ids;
  for (const auto& e : v) {
    // Tested first because is_number_integer is true for unsigned values as well.
    // 9223372036854775808, one above the int64_t maximum, would turn negative in the cast, so it
    // empties the whole list.
    if (e.is_number_unsigned()) {
      if (e.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return {};
      ids.push_back(static_cast<int64_t>(e.get<uint64_t>()));
    } else if (e.is_number_integer()) {
      ids.push_back(e.get<int64_t>());
    } else {
      return {};
    }
  }
  // std::unique drops only equal neighbours, so the sort has to come first: [7,3,7] becomes
  // [3,7,7], then [3,7].
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// Writes the form that parse_id_list reads back, such as "[3,7]" for 3 and 7.
std::string write_id_list(const std::vector<int64_t>& ids) {
  std::string s = "[";
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) s += ',';
    s += std::to_string(ids[i]);
  }
  s += ']';
  return s;
}

}  // namespace

// Only the exact texts "de" and "en" are accepted; anything else, "DE" included, is an error and
// leaves the language as it was.
Result<nlohmann::json> set_language(const Args& args) {
  VT_TRY_ASSIGN(std::string lang, args.get<std::string>("language"));
  if (lang == "de") {
    set_lang(Lang::De);
  } else if (lang == "en") {
    set_lang(Lang::En);
  } else {
    return Error::config("unsupported language: " + lang);
  }
  return nlohmann::json();
}

Result<nlohmann::json> restart_app(Host& host, const Args&) {
  // Calling an empty std::function would throw, so a host without a restart gets an error instead.
  if (!host.restart) return Error::shell("restart is not available in this carrier");
  host.restart();  // does not return in the program
  return nlohmann::json();
}

Result<nlohmann::json> gallery_available(const Args&) { return nlohmann::json(false); }

Result<nlohmann::json> get_startup_problem(const StartupState& st, const Args&) {
  if (!st.problem) return nlohmann::json();
  return nlohmann::json{{"kind", startup_problem_kind_name(st.problem->kind)},
                        {"dbPath", st.problem->db_path},
                        {"detail", st.problem->detail}};
}

Result<nlohmann::json> backup_file_name(const Args&) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  return nlohmann::json(std::string(tr("Vantrel-Sicherung", "Vantrel-Backup")) + "-" + date + ".zip");
}

Result<nlohmann::json> take_restored_ui(AppState& state, const Args&) {
  VT_TRY_ASSIGN(auto text, take_restored_ui_file(state.data_dir));
  if (!text) return nlohmann::json();
  auto clean = sanitize_ui_state(*text);
  // Text that the sanitizer refuses is answered like an absent file, with null and not with an
  // error.
  if (!clean) return nlohmann::json();
  return nlohmann::json(*clean);
}

Result<nlohmann::json> get_setup_done(AppState& state, const Args&) {
  VT_TRY_ASSIGN(auto v, state.db->get_setting(kSetupDone));
  // Only a stored "0" means not done. A missing row or any other value answers true.
  return nlohmann::json(!(v && *v == "0"));
}

Result<nlohmann::json> set_setup_done(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(bool done, args.get<bool>("done"));
  VT_TRY(state.db->store_setup_done(done));
  return nlohmann::json();
}

Result<nlohmann::json> get_whats_new_seen(AppState& state, const Args&) {
  VT_TRY_ASSIGN(auto v, state.db->get_setting(kWhatsNewSeen));
  if (!v) return nlohmann::json();
  return nlohmann::json(*v);
}

Result<nlohmann::json> set_whats_new_seen(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(std::string version, args.get<std::string>("version"));
  VT_TRY(state.db->set_setting(kWhatsNewSeen, version));
  return nlohmann::json();
}

Result<nlohmann::json> get_fill_infos_not_found(AppState& state, const Args&) {
  VT_TRY_ASSIGN(auto v, state.db->get_setting(kFillInfosNotFound));
  return nlohmann::json(parse_id_list(v));
}

Result<nlohmann::json> set_fill_infos_not_found(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(int64_t map_id, args.get<int64_t>("mapId"));
  VT_TRY_ASSIGN(bool on, args.get<bool>("on"));
  // Read, change and write in one transaction, so that two marks made at the
  // same time cannot overwrite each other.
  VT_TRY_ASSIGN(auto guard, state.db->lock());
  // The statements below use this guarded connection directly, since the operations of state.db
  // lock for themselves and would ask for the lock already held here.
  db::Conn& c = guard.conn();
  VT_TRY_ASSIGN(auto tx, c.begin());
  VT_TRY_ASSIGN(auto stored, c.query_opt_text("SELECT value FROM settings WHERE key = ?1", kFillInfosNotFound));
  std::vector<int64_t> ids = parse_id_list(stored);
  // Removing the id first makes a repeated mark harmless: with [3,7] stored, marking 7 gives [3],
  // then [3,7] again, and unmarking it stops at [3].
  std::erase(ids, map_id);
  if (on) {
    ids.push_back(map_id);
    std::sort(ids.begin(), ids.end());
  }
  // An empty list is stored as no row at all, which parse_id_list reads as empty too.
  if (ids.empty()) {
    VT_TRY(c.run("DELETE FROM settings WHERE key = ?1", kFillInfosNotFound));
  } else {
    VT_TRY(c.run("INSERT INTO settings (key, value) VALUES (?1, ?2) "
                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                 kFillInfosNotFound, write_id_list(ids)));
  }
  VT_TRY(tx.commit());
  return nlohmann::json();
}

}  // namespace vantrel::app::core_commands
