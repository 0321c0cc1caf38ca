/*
 * Turns the JSON of the page's dialog calls into typed option structs, and shapes the answer of
 * the open dialog. Open and save share parse_file_args, which finds the options object and then
 * reads field by field through the read helpers; the message call reads its fields straight from
 * the arguments. An absent or null optional field leaves the struct's default in place. The first
 * bad field ends the parse with an error that names the command, so a caller gets a complete
 * struct or none.
 */
#include "shell/window/dialog_args.hpp"

namespace vantrel::shell {
namespace {

using nlohmann::json;

Error bad(std::string_view command, std::string_view what) {
  std::string text = "invalid args for command ";
  text += command;
  text += ": ";
  text += what;
  return Error::shell(std::move(text));
}

// The options object of a call, or an error when it is not an object.
Result<json> options_of(std::string_view command, const json& args) {
  if (args.is_null()) return json::object();
  if (!args.is_object()) return bad(command, "expected an object");
  auto it = args.find("options");
  // Without an "options" key the arguments are themselves the options, so {"title":"x"} and
  // {"options":{"title":"x"}} read the same.
  if (it == args.end()) return args;
  if (it->is_null()) return json::object();
  if (!it->is_object()) return bad(command, "`options` must be an object");
  return *it;
}

// JSON can carry a NUL inside a string, where a C string would end early, so such text is refused.
// On that error out has already been overwritten; use it only after success.
Status read_string(std::string_view command, const json& o, const char* key, std::string& out) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return {};
  if (!it->is_string()) return bad(command, std::string("`") + key + "` must be a string");
  out = it->get<std::string>();
  if (out.find('\0') != std::string::npos) return bad(command, std::string("`") + key + "` holds a NUL");
  return {};
}

Status read_bool(std::string_view command, const json& o, const char* key, bool& out) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return {};
  if (!it->is_boolean()) return bad(command, std::string("`") + key + "` must be a boolean");
  out = it->get<bool>();
  return {};
}

Status read_filters(std::string_view command, const json& o, std::vector<FileFilter>& out) {
  auto it = o.find("filters");
  if (it == o.end() || it->is_null()) return {};
  if (!it->is_array()) return bad(command, "`filters` must be a list");
  for (const json& f : *it) {
    if (!f.is_object()) return bad(command, "a filter must be an object");
    FileFilter filter;
    VT_TRY(read_string(command, f, "name", filter.name));
    auto ext = f.find("extensions");
    if (ext == f.end() || !ext->is_array()) return bad(command, "a filter needs a list `extensions`");
    for (const json& e : *ext) {
      if (!e.is_string()) return bad(command, "an extension must be a string");
      std::string x = e.get<std::string>();
      // "pugc", ".pugc" and "*.pugc" all mean the same; "*" or "" any file.
      if (x.starts_with("*.")) x.erase(0, 2);
      else if (x.starts_with(".")) x.erase(0, 1);
      // The explicit length 2 keeps the NUL in the search set; built from the literal alone, the
      // view would end before it.
      if (x.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
        return bad(command, "an extension must not hold a slash");
      // "tar.gz" becomes "*.tar.gz", while "*.*" is cut to "*" above and so matches any file.
      filter.patterns.push_back(x.empty() || x == "*" ? "*" : "*." + x);
    }
    // An empty extensions list passes the loop without adding a pattern, so it is caught here.
    if (filter.patterns.empty()) return bad(command, "a filter needs at least one extension");
    out.push_back(std::move(filter));
  }
  return {};
}

Result<FileDialogOptions> parse_file_args(std::string_view command, const json& args, bool is_open) {
  VT_TRY_ASSIGN(json o, options_of(command, args));
  FileDialogOptions options;
  VT_TRY(read_string(command, o, "title", options.title));
  VT_TRY(read_string(command, o, "defaultPath", options.default_path));
  VT_TRY(read_filters(command, o, options.filters));
  // A save call skips these two keys without checking their types, and both flags stay false.
  if (is_open) {
    VT_TRY(read_bool(command, o, "directory", options.directory));
    VT_TRY(read_bool(command, o, "multiple", options.multiple));
  }
  return options;
}

}  // namespace

Result<FileDialogOptions> parse_open_args(const json& args) {
  return parse_file_args("plugin:dialog|open", args, true);
}

Result<FileDialogOptions> parse_save_args(const json& args) {
  return parse_file_args("plugin:dialog|save", args, false);
}

Result<MessageOptions> parse_message_args(const json& args) {
  constexpr std::string_view command = "plugin:dialog|message";
  // Null arguments are an error here, unlike in the file dialogs, because the message text is
  // required.
  if (!args.is_object()) return bad(command, "expected an object");
  MessageOptions options;
  auto msg = args.find("message");
  if (msg == args.end() || !msg->is_string()) return bad(command, "`message` must be a string");
  options.message = msg->get<std::string>();
  VT_TRY(read_string(command, args, "title", options.title));
  std::string kind, buttons;
  VT_TRY(read_string(command, args, "kind", kind));
  VT_TRY(read_string(command, args, "buttons", buttons));
  // An empty kind means the key was absent, null or "", all of which give Info. The names are
  // case-sensitive.
  if (kind.empty() || kind == "info") options.kind = MessageKind::Info;
  else if (kind == "warning") options.kind = MessageKind::Warning;
  else if (kind == "error") options.kind = MessageKind::Error;
  else return bad(command, "`kind` must be info, warning or error");
  if (buttons.empty() || buttons == "Ok") options.ok_cancel = false;
  else if (buttons == "OkCancel") options.ok_cancel = true;
  else return bad(command, "`buttons` must be Ok or OkCancel");
  return options;
}

// The shape follows the multiple flag and not the number of picks: one pick with multiple set is
// still a list of one.
json open_result(const FileDialogOptions& options, const std::vector<std::string>& picked) {
  if (picked.empty()) return nullptr;
  if (options.multiple) return json(picked);
  return json(picked.front());
}

}  // namespace vantrel::shell
