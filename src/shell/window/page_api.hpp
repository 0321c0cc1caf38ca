#pragma once
// What the window offers its page, beside the program's own commands.
//
// Origins: the pages are served from `vantrel://localhost/`, commands from
// `ipc://localhost/<command>` (also `vantrel://localhost/ipc/<command>`, the
// same path as in serve mode), local files from
// `asset://localhost/<percent-encoded path>`. A script put in before the page
// runs sets `window.__VANTREL__ = { ipcBase, assetBase }` (no trailing slash);
// the command name in the path may be percent-encoded.
//
// Shell operations are ipc calls like any command (POST, JSON object body,
// answer 200 + JSON or 400 + the error text as a JSON string):
//   plugin:app|version                   → "0.6.0"
//   plugin:window|is_decorated           → false
//   plugin:window|is_maximized           → bool
//   plugin:window|is_fullscreen          → bool
//   plugin:window|minimize               → null
//   plugin:window|toggle_maximize        → null
//   plugin:window|internal_toggle_maximize → null   (double click on a drag region)
//   plugin:window|close                  → null
//   plugin:window|start_dragging         → null   (while the primary button is held)
//   plugin:window|set_fullscreen {value: bool} → null
//   plugin:dialog|open {options?: {title?, defaultPath?, directory?, multiple?,
//                       filters?: [{name, extensions: [..]}]}} → null | path | [paths]
//   plugin:dialog|save {options?: {title?, defaultPath?, filters?}} → null | path
//   plugin:dialog|message {message, title?, kind?: "info"|"warning"|"error",
//                          buttons?: "Ok"|"OkCancel"} → bool (true: OK)
//   plugin:opener|open_url {url}         → null (http, https, mailto, tel only)
//   plugin:opener|reveal_item_in_dir {path} → null (the file manager shows it)
//   plugin:clipboard|read_image          → the clipboard's image as PNG bytes
//                                          (image/png), or null without one
// Any other `plugin:` name answers 400 "Command <name> not allowed by ACL".
//
// Events, dispatched on `window` as CustomEvent with the payload in `detail`
// (positions in CSS pixels of the page; a resize is the page's own `resize`):
//   vantrel:drag-enter   {paths: [..], position: {x, y}}
//   vantrel:drag-over    {position: {x, y}}
//   vantrel:drag-drop    {paths: [..], position: {x, y}}
//   vantrel:drag-leave   {}
//
// Page behaviour put in by the window: an element with the attribute
// `data-drag-region` (and its subtree, except buttons, links, fields, tabs and
// elements with a tab stop) drags the window, a double click there toggles
// the maximised state; links with target "_blank" (or clicked with Ctrl or
// Shift) to http, https, mailto or tel open in the system's handler;
// `alert(text)` shows a native message box without waiting, `confirm(text)`
// returns a Promise<boolean> answered by a native question box.

namespace vantrel::shell::page {

inline constexpr const char* kAppScheme = "vantrel";
inline constexpr const char* kIpcScheme = "ipc";
inline constexpr const char* kAssetScheme = "asset";
inline constexpr const char* kAppOrigin = "vantrel://localhost";
inline constexpr const char* kStartUri = "vantrel://localhost/index.html";
inline constexpr const char* kIpcOrigin = "ipc://localhost";
inline constexpr const char* kAssetOrigin = "asset://localhost";
inline constexpr const char* kDragRegionAttribute = "data-drag-region";

}  // namespace vantrel::shell::page
