#pragma once
// The access policy for the window's own operations: the page may call
// exactly the shell operations the interface uses; every other `plugin:` name
// is refused. The program's own commands are outside this policy.
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::shell {

enum class ShellOp {
  AppVersion,
  ClipboardReadImage,
  WindowIsDecorated,
  WindowIsMaximized,
  WindowIsFullscreen,
  WindowMinimize,
  WindowToggleMaximize,
  WindowInternalToggleMaximize,
  WindowClose,
  WindowStartDragging,
  WindowSetFullscreen,
  DialogOpen,
  DialogSave,
  DialogMessage,
  OpenerOpenUrl,
  OpenerRevealItemInDir,
};

// True for names in the shell's own namespace ("plugin:…").
bool is_plugin_call(std::string_view command);

// The granted operation of that name, or nothing when the policy refuses it.
std::optional<ShellOp> granted_op(std::string_view command);

// The refusal text: "Command <name> not allowed by ACL".
std::string acl_refusal(std::string_view command);

}  // namespace vantrel::shell
