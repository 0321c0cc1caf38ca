#pragma once
// Thin command handlers of the map records: read the arguments, call the
// catalog, shape the answer. The map records go out as JSON text written in
// their field order (the JSON value type would sort the keys).
#include "core/command.hpp"

namespace vantrel::maps::commands {

// `list_local_maps`: every map record of every status.
Result<command::Bytes> list_local_maps(AppState& state, const command::Args& args);
// `get_local_map` (`id`): the record, or null for an id without map.
Result<command::Bytes> get_local_map(AppState& state, const command::Args& args);

// `preview_rename_map` (`id`): {currentFilename, proposedFilename, changes, conflict}.
Result<command::Json> preview_rename_map(AppState& state, const command::Args& args);
// `apply_rename_map` (`id`): the file name afterwards.
Result<command::Json> apply_rename_map(AppState& state, const command::Args& args);
// `list_filename_history` (`mapId`): the history rows, newest first.
Result<command::Bytes> list_filename_history(AppState& state, const command::Args& args);
// `restore_filename` (`mapId`, `filename`): the file name afterwards.
Result<command::Json> restore_filename(AppState& state, const command::Args& args);

// `list_map_versions` (`mapId`): the version rows, current first.
Result<command::Json> list_map_versions(AppState& state, const command::Args& args);
// `activate_map_version` (`versionId`): null.
Result<command::Json> activate_map_version(AppState& state, const command::Args& args);
// `delete_map_version` (`versionId`): null.
Result<command::Json> delete_map_version(AppState& state, const command::Args& args);

// `get_naming_options`: {category, version, creator}.
Result<command::Bytes> get_naming_options(AppState& state, const command::Args& args);
// `set_naming_options` (`options`): stores the three switches; null.
Result<command::Json> set_naming_options(AppState& state, const command::Args& args);

}  // namespace vantrel::maps::commands
