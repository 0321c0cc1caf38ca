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

// Categories: `list_categories`; `create_category` (`name`, `keywords`): the
// new id; `update_category` (`id`, `name`, `keywords`); `set_category_style`
// (`id`, `color`, `icon`); `delete_category` (`id`); `reorder_categories`
// (`ids`); `restore_default_categories`: how many came back;
// `set_map_category` (`ids`, `choice`). A change that can alter what the game
// sees by categories runs under the library lock inside the re-sync.
Result<command::Json> list_categories(AppState& state, const command::Args& args);
Result<command::Json> create_category(AppState& state, const command::Args& args);
Result<command::Json> update_category(AppState& state, const command::Args& args);
Result<command::Json> set_category_style(AppState& state, const command::Args& args);
Result<command::Json> delete_category(AppState& state, const command::Args& args);
Result<command::Json> reorder_categories(AppState& state, const command::Args& args);
Result<command::Json> restore_default_categories(AppState& state, const command::Args& args);
Result<command::Json> set_map_category(AppState& state, const command::Args& args);

// Map edits: `update_map_metadata` (`id`, `update`); `preview_map_name`
// (`id`, `update`): the proposed file name; `set_map_rating` (`ids`,
// `rating`); `add_map_tag`, `remove_map_tag` (`ids`, `tag`);
// `set_map_variant` (`id`, `variant`): the file name afterwards;
// `clear_map_variant`, `confirm_variant_current`, `dismiss_variant_hint` (`id`).
Result<command::Json> update_map_metadata(AppState& state, const command::Args& args);
Result<command::Json> preview_map_name(AppState& state, const command::Args& args);
Result<command::Json> set_map_rating(AppState& state, const command::Args& args);
Result<command::Json> add_map_tag(AppState& state, const command::Args& args);
Result<command::Json> remove_map_tag(AppState& state, const command::Args& args);
Result<command::Json> set_map_variant(AppState& state, const command::Args& args);
Result<command::Json> clear_map_variant(AppState& state, const command::Args& args);
Result<command::Json> confirm_variant_current(AppState& state, const command::Args& args);
Result<command::Json> dismiss_variant_hint(AppState& state, const command::Args& args);

// Status moves (`id`; null), each under the library lock with the re-sync:
// `trash_map`, `restore_map`, `archive_map`, `unarchive_map`. Deleting for
// good: `delete_map_for_good` (`id`; null), `empty_trash` ({deleted,
// problems}). `get_trash_auto_purge`, `set_trash_auto_purge` (`on`).
Result<command::Json> trash_map(AppState& state, const command::Args& args);
Result<command::Json> restore_map(AppState& state, const command::Args& args);
Result<command::Json> archive_map(AppState& state, const command::Args& args);
Result<command::Json> unarchive_map(AppState& state, const command::Args& args);
Result<command::Json> delete_map_for_good(AppState& state, const command::Args& args);
Result<command::Json> empty_trash(AppState& state, const command::Args& args);
Result<command::Json> get_trash_auto_purge(AppState& state, const command::Args& args);
Result<command::Json> set_trash_auto_purge(AppState& state, const command::Args& args);

// Bulk rename (`ids`): `preview_rename_many` rows {id, currentFilename,
// proposedFilename, changes, problem}; `rename_many` results {id, ok,
// filename, error}.
Result<command::Json> preview_rename_many(AppState& state, const command::Args& args);
Result<command::Json> rename_many(AppState& state, const command::Args& args);

// Merging as versions: `preview_version_merge` (`a`, `b`): which map stays
// and what would be lost; `merge_as_version` (`keepId`, `goneId`): null;
// `undo_version_merge` (`goneId`): null or a text for the user.
Result<command::Json> preview_version_merge(AppState& state, const command::Args& args);
Result<command::Json> merge_as_version(AppState& state, const command::Args& args);
Result<command::Json> undo_version_merge(AppState& state, const command::Args& args);

// `get_naming_options`: {category, version, creator}.
Result<command::Bytes> get_naming_options(AppState& state, const command::Args& args);
// `set_naming_options` (`options`): stores the three switches; null.
Result<command::Json> set_naming_options(AppState& state, const command::Args& args);

}  // namespace vantrel::maps::commands
