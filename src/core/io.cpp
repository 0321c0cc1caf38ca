/*
 * Stands between a file name and the path made from it, and passes hashing and trashing on to the
 * platform with failures turned into Error values. child_path runs check_plain_name before it
 * joins, so both refuse the same names.
 */
#include "core/io.hpp"

#include "core/language.hpp"
#include "platform/sha256.hpp"
#include "platform/text.hpp"
#include "platform/trash.hpp"

namespace vantrel::io {

namespace {
// The name as it can be shown: valid UTF-8, NUL made visible.
std::string shown_name(std::string_view name) {
  std::string out;
  for (char c : text::to_valid_utf8(name)) {
    if (c == '\0')
      out += "\\0";
    else
      out += c;
  }
  return out;
}
}  // namespace

Status check_plain_name(std::string_view name) {
  if (platform::is_plain_name(name)) return {};
  if (name.empty()) return Error::user("Der Dateiname ist leer.", "The file name is empty.");
  std::string shown = shown_name(name);
  return Error::user(tr("Ungültiger Dateiname: „", "Invalid file name: \"") + shown + tr("“", "\""));
}

Result<fs::path> child_path(const fs::path& folder, std::string_view name) {
  VT_TRY(check_plain_name(name));
  // The result is dereferenced untested: this relies on the check above having returned already
  // for a refused name.
  return *platform::join_child(folder, name);
}

Result<std::string> sha256_file(const fs::path& path) { return from_platform(platform::sha256_file(path)); }

Status move_to_trash(const fs::path& path) { return from_platform(platform::move_to_trash(path)); }

}  // namespace vantrel::io
