#pragma once
// Arguments of the page's dialog calls, read from their JSON object and
// checked before any dialog opens; and the shapes of their answers.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace vantrel::shell {

struct FileFilter {
  std::string name;
  std::vector<std::string> patterns;  // glob patterns, e.g. "*.pugc"; "*" for any file
};

struct FileDialogOptions {
  std::string title;
  std::string default_path;  // a folder, or a file name or path to start with
  bool directory = false;    // open: pick folders instead of files
  bool multiple = false;     // open: more than one
  std::vector<FileFilter> filters;
};

enum class MessageKind { Info, Warning, Error };

struct MessageOptions {
  std::string message;
  std::string title;
  MessageKind kind = MessageKind::Info;
  bool ok_cancel = false;  // a question with OK and Cancel
};

// `{options: {...}}` or the options object itself; absent options are defaults.
Result<FileDialogOptions> parse_open_args(const nlohmann::json& args);
Result<FileDialogOptions> parse_save_args(const nlohmann::json& args);
Result<MessageOptions> parse_message_args(const nlohmann::json& args);

// null when nothing was picked; one path, or the list when `multiple`.
nlohmann::json open_result(const FileDialogOptions& options, const std::vector<std::string>& picked);

}  // namespace vantrel::shell
