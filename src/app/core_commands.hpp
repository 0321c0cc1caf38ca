#pragma once
// The core's own commands: language, restart, start-up problem and the small
// settings the interface remembers in the catalog.
#include "app/command_table.hpp"

namespace vantrel::app::core_commands {

Result<Json> set_language(const Args& args);
Result<Json> restart_app(Host& host, const Args& args);
Result<Json> gallery_available(const Args& args);
Result<Json> get_startup_problem(const StartupState& st, const Args& args);

Result<Json> backup_file_name(const Args& args);
Result<Json> take_restored_ui(AppState& state, const Args& args);
Result<Json> get_setup_done(AppState& state, const Args& args);
Result<Json> set_setup_done(AppState& state, const Args& args);
Result<Json> get_whats_new_seen(AppState& state, const Args& args);
Result<Json> set_whats_new_seen(AppState& state, const Args& args);
Result<Json> get_fill_infos_not_found(AppState& state, const Args& args);
Result<Json> set_fill_infos_not_found(AppState& state, const Args& args);

}  // namespace vantrel::app::core_commands
