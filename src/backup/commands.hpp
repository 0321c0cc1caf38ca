#pragma once
// The backup commands: what a backup's map files would amount to, writing a
// backup, reading one's description, and restoring one.
#include "core/command.hpp"

namespace vantrel::backup::commands {

using command::Args;
using command::Json;

Result<Json> backup_preview(AppState& state, const Args& args);
Result<Json> create_backup(AppState& state, const Args& args);
Result<Json> inspect_backup(AppState& state, const Args& args);
Result<Json> restore_backup(AppState& state, const Args& args);

}  // namespace vantrel::backup::commands
