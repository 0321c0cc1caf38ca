/*
 * Decides which shell operations the page may call by looking the command name up in one table
 * fixed at compile time. granted_op searches that table, and a name without a row yields nothing;
 * acl_refusal builds the text for that case. is_plugin_call tests the prefix alone, so a name can
 * pass it and still be refused by granted_op.
 */
#include "shell/window/access_policy.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace vantrel::shell {
namespace {

// Sorted by name, so that a lookup is a binary search.
constexpr std::array<std::pair<std::string_view, ShellOp>, 16> kGranted{{
    {"plugin:app|version", ShellOp::AppVersion},
    {"plugin:clipboard|read_image", ShellOp::ClipboardReadImage},
    {"plugin:dialog|message", ShellOp::DialogMessage},
    {"plugin:dialog|open", ShellOp::DialogOpen},
    {"plugin:dialog|save", ShellOp::DialogSave},
    {"plugin:opener|open_url", ShellOp::OpenerOpenUrl},
    {"plugin:opener|reveal_item_in_dir", ShellOp::OpenerRevealItemInDir},
    {"plugin:window|close", ShellOp::WindowClose},
    {"plugin:window|internal_toggle_maximize", ShellOp::WindowInternalToggleMaximize},
    {"plugin:window|is_decorated", ShellOp::WindowIsDecorated},
    {"plugin:window|is_fullscreen", ShellOp::WindowIsFullscreen},
    {"plugin:window|is_maximized", ShellOp::WindowIsMaximized},
    {"plugin:window|minimize", ShellOp::WindowMinimize},
    {"plugin:window|set_fullscreen", ShellOp::WindowSetFullscreen},
    {"plugin:window|start_dragging", ShellOp::WindowStartDragging},
    {"plugin:window|toggle_maximize", ShellOp::WindowToggleMaximize},
}};

// A row added out of order would make the binary search miss granted names, so the build fails
// instead.
static_assert(std::is_sorted(kGranted.begin(), kGranted.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; }));

}  // namespace

bool is_plugin_call(std::string_view command) { return command.starts_with("plugin:"); }

std::optional<ShellOp> granted_op(std::string_view command) {
  auto it = std::lower_bound(kGranted.begin(), kGranted.end(), command,
                             [](const auto& entry, std::string_view name) { return entry.first < name; });
  // lower_bound gives the first name not less than the command, so "plugin:window|set_title" lands
  // on "plugin:window|start_dragging". Only the equality test turns that into a refusal.
  if (it == kGranted.end() || it->first != command) return std::nullopt;
  return it->second;
}

std::string acl_refusal(std::string_view command) {
  std::string text = "Command ";
  text += command;
  text += " not allowed by ACL";
  return text;
}

}  // namespace vantrel::shell
