#pragma once
// Thin command handlers of a map's pictures. The adds and the delete hold the
// pictures lock for their whole work; the list and its changes work on the
// catalog only.
#include "core/command.hpp"

namespace vantrel::pictures::commands {

// `add_screenshot_file` (`mapId`, `path`, `origin`): the picture id.
Result<command::Json> add_screenshot_file(AppState& state, const command::Args& args);
// `add_screenshot_bytes`: the image as the body (raw bytes, or a JSON array
// of byte values), headers `map-id` and `image-origin`; the picture id.
Result<command::Json> add_screenshot_bytes(AppState& state, const command::Args& args);
// `list_screenshots` (`mapId`): the pictures in list order, as JSON text.
Result<command::Bytes> list_screenshots(AppState& state, const command::Args& args);
// `set_primary_screenshot` (`id`): null.
Result<command::Json> set_primary_screenshot(AppState& state, const command::Args& args);
// `set_screenshot_fit` (`id`, `fit`: "fill", "whole", null or absent): null.
Result<command::Json> set_screenshot_fit(AppState& state, const command::Args& args);
// `set_screenshot_origin` (`id`, `origin`): null.
Result<command::Json> set_screenshot_origin(AppState& state, const command::Args& args);
// `reorder_screenshots` (`mapId`, `ids`): null.
Result<command::Json> reorder_screenshots(AppState& state, const command::Args& args);
// `delete_screenshot` (`id`): null.
Result<command::Json> delete_screenshot(AppState& state, const command::Args& args);

// `set_steam_folder` (`path`: text, null or absent): null.
Result<command::Json> set_steam_folder(AppState& state, const command::Args& args);
// `list_steam_screenshots` (`mapId`): {source, found, truncated, shots}; the
// Steam shot table is replaced.
Result<command::Json> list_steam_screenshots(AppState& state, const command::Args& args);
// `get_steam_preview` (`id`: a shot id): the PNG or JPEG bytes.
Result<command::Bytes> get_steam_preview(AppState& state, const command::Args& args);
// `add_steam_screenshots` (`mapId`, `ids`): {added, failed: [lines]}.
Result<command::Json> add_steam_screenshots(AppState& state, const command::Args& args);
// `download_gallery` (`mapId`, `urls`): {added, failed}.
Result<command::Json> download_gallery(AppState& state, const command::Args& args);

}  // namespace vantrel::pictures::commands
