/*
 * Answers the bridge's calls for language, restart, start-up problems and small remembered
 * settings. The handlers keep no state of their own: they work on the Host, the StartupState or
 * the AppState passed in, and read and write the settings through the catalog in AppState.
 * Failures go back to the caller as an Error, while "nothing there" is a successful, empty Json.
 * Single reads and writes use the database helpers directly; the list of marked map ids needs a
 * read and a write together and so holds the lock and a transaction itself.
 */
#include "app/core_commands.hpp"

#include <algorithm>
#include <ctime>

#include "backup/ui_state.hpp"
#include "core/language.hpp"
#include "db/db.hpp"
#include "db/settings.hpp"

namespace vantrel::app::core_commands {

namespace {

// Shared by the getter and the setter below; with another key, values already stored would no
// longer be found.
constexpr std::string_view kWhatsNewSeen = "whats_new.seen";

}  // namespace

// The match is exact, so "DE" or "de-DE" is refused and the current language stays.
Result<Json> set_language(const Args& args) {
  auto asked = args.get<std::string>("language");
  if (!asked) return std::move(asked).error();
  const std::string& lang = asked.value();
  if (lang == "de") {
    set_lang(Lang::De);
  } else if (lang == "en") {
    set_lang(Lang::En);
  } else {
    return Error::config("unsupported language: " + lang);
  }
  return Json();
}

Result<Json> restart_app(Host& host, const Args&) {
  if (!host.restart) return Error::shell("restart is not available in this carrier");
  // The window's restart does not return; serve mode's returns, so that the
  // call is answered before the program ends.
  host.restart();
  return Json();
}

Result<Json> gallery_available(const Args&) { return Json(false); }

// Takes the StartupState, not the AppState, so that it can still answer when the catalog did not
// open and no AppState was registered.
Result<Json> get_startup_problem(const StartupState& st, const Args&) {
  if (!st.problem) return Json();
  return Json{{"kind", startup_problem_kind_name(st.problem->kind)},
                        {"dbPath", st.problem->db_path},
                        {"detail", st.problem->detail}};
}

Result<Json> backup_file_name(const Args&) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // The reentrant form fills our own `local`; std::localtime shares one buffer between threads.
  localtime_r(&now, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  return Json(std::string(tr("Vantrel-Sicherung", "Vantrel-Backup")) + "-" + date + ".zip");
}

// An absent text and one that sanitising rejects give the same empty answer; only a failed take is
// an error.
Result<Json> take_restored_ui(AppState& state, const Args&) {
  VT_TRY_ASSIGN(auto text, backup::take_restored_ui_file(state.data_dir));
  if (!text) return Json();
  auto clean = backup::sanitize_ui_state(*text);
  if (!clean) return Json();
  return Json(*clean);
}

Result<Json> get_setup_done(AppState& state, const Args&) {
  VT_TRY_ASSIGN(bool done, state.db->with([](db::Conn& c) { return db::setup_done(c); }));
  return Json(done);
}

Result<Json> set_setup_done(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(bool done, args.get<bool>("done"));
  VT_TRY(db::upsert_setting(*state.db, done));
  return Json();
}

Result<Json> get_whats_new_seen(AppState& state, const Args&) {
  VT_TRY_ASSIGN(auto v, state.db->get_setting(kWhatsNewSeen));
  if (!v) return Json();
  return Json(*v);
}

Result<Json> set_whats_new_seen(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(std::string version, args.get<std::string>("version"));
  VT_TRY(state.db->set_setting(kWhatsNewSeen, version));
  return Json();
}

Result<Json> get_fill_infos_not_found(AppState& state, const Args&) {
  VT_TRY_ASSIGN(auto ids, state.db->with([](db::Conn& c) { return db::fill_infos_not_found(c); }));
  return Json(ids);
}

// Both arguments are read before the lock is taken, so a malformed call never holds up the
// catalog.
Result<Json> set_fill_infos_not_found(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(int64_t map_id, args.get<int64_t>("mapId"));
  VT_TRY_ASSIGN(bool on, args.get<bool>("on"));
  // Read, change and write in one transaction under one hold of the lock, so
  // that two marks made at the same time cannot overwrite each other.
  VT_TRY_ASSIGN(auto guard, state.db->lock());
  db::Conn& c = guard.conn();
  VT_TRY_ASSIGN(auto tx, c.begin());
  VT_TRY_ASSIGN(std::vector<int64_t> ids, db::fill_infos_not_found(c));
  // Removing first serves both cases and prevents duplicates: from [3, 7], switching 5 on gives
  // [3, 5, 7], switching 7 on again gives [3, 7], and switching 7 off gives [3].
  std::erase(ids, map_id);
  if (on) {
    ids.push_back(map_id);
    std::sort(ids.begin(), ids.end());
  }
  if (ids.empty()) {
    VT_TRY(db::set_setting(c, db::kFillInfosNotFound, std::nullopt));
  } else {
    VT_TRY(db::set_setting(c, db::kFillInfosNotFound, db::id_list_json(ids)));
  }
  VT_TRY(tx.commit());
  return Json();
}

}  // namespace vantrel::app::core_commands
