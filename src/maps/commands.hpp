#pragma once
// Thin command handlers of the map records: read the arguments, call the
// catalog, shape the answer. The map records go out as JSON text written in
// their field order (the JSON value type would sort the keys).
#include "core/app/command.hpp"

namespace vantrel::maps::commands {

// `list_local_maps`: every map record of every status.
Result<app::Bytes> list_local_maps(AppState& state, const app::Args& args);
// `get_local_map` (`id`): the record, or null for an id without map.
Result<app::Bytes> get_local_map(AppState& state, const app::Args& args);

// `get_naming_options`: {category, version, creator}.
Result<app::Bytes> get_naming_options(AppState& state, const app::Args& args);
// `set_naming_options` (`options`): stores the three switches; null.
Result<app::Json> set_naming_options(AppState& state, const app::Args& args);

}  // namespace vantrel::maps::commands
