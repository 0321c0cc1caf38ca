#pragma once
// The core's own commands: language, restart, start-up problem and the small
// settings the interface remembers in the catalog.
#include "core/app/command.hpp"

namespace vantrel::app::core_commands {

Result<nlohmann::json> set_language(const Args& args);
Result<nlohmann::json> restart_app(Host& host, const Args& args);
Result<nlohmann::json> gallery_available(const Args& args);
Result<nlohmann::json> get_startup_problem(const StartupState& st, const Args& args);

Result<nlohmann::json> backup_file_name(const Args& args);
Result<nlohmann::json> take_restored_ui(AppState& state, const Args& args);
Result<nlohmann::json> get_setup_done(AppState& state, const Args& args);
Result<nlohmann::json> set_setup_done(AppState& state, const Args& args);
Result<nlohmann::json> get_whats_new_seen(AppState& state, const Args& args);
Result<nlohmann::json> set_whats_new_seen(AppState& state, const Args& args);
Result<nlohmann::json> get_fill_infos_not_found(AppState& state, const Args& args);
Result<nlohmann::json> set_fill_infos_not_found(AppState& state, const Args& args);

}  // namespace vantrel::app::core_commands
