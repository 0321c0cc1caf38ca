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

}  // namespace vantrel::pictures::commands
