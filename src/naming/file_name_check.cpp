#include "naming/file_name_check.hpp"

#include <array>
#include <fmt/format.h>

#include "platform/text.hpp"

namespace vantrel::naming {
namespace {

constexpr std::string_view kTempSuffix = ".quorvik-rename";

bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool has_forbidden_char(std::string_view name) {
  for (char ch : name) {
    auto u = static_cast<unsigned char>(ch);
    if (u < 32) return true;
    switch (ch) {
      case '"': case '*': case ':': case '<': case '>': case '?': case '|': return true;
      default: break;
    }
  }
  return false;
}

Error invalid(std::string_view name, std::string_view de, std::string_view en) {
  return Error::user(fmt::format("Ungültiger Dateiname „{}“: {}", name, de),
                     fmt::format("Invalid file name “{}”: {}", name, en));
}

}  // namespace

bool is_reserved_name(std::string_view name) {
  static constexpr std::array<std::string_view, 32> kDevices = {
      "CON",  "PRN",  "AUX",  "NUL",  "CONIN$", "CONOUT$", "COM0",  "COM1",  "COM2",  "COM3",  "COM4",
      "COM5", "COM6", "COM7", "COM8", "COM9",   "COM¹",    "COM²",  "COM³",  "LPT0",  "LPT1",  "LPT2",
      "LPT3", "LPT4", "LPT5", "LPT6", "LPT7",   "LPT8",    "LPT9",  "LPT¹",  "LPT²",  "LPT³"};
  std::string_view base = name.substr(0, name.find('.'));
  base = text::trim_end(base);
  for (std::string_view d : kDevices)
    if (ascii_iequal(base, d)) return true;
  return false;
}

bool has_pugc_extension(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  return ascii_iequal(name.substr(dot + 1), "pugc") && !text::trim(name.substr(0, dot)).empty();
}

Status validate_file_name(std::string_view name) {
  if (text::trim(name).empty()) return invalid(name, "leer", "empty");
  if (name.find_first_of("/\\") != std::string_view::npos)
    return invalid(name, "nur ein Dateiname, kein Pfad", "only a file name, not a path");
  if (has_forbidden_char(name))
    return invalid(name, "enthält unter Windows verbotene Zeichen", "contains characters that Windows does not allow");
  if (is_reserved_name(name)) return invalid(name, "unter Windows reservierter Name", "name reserved by Windows");
  if (!has_pugc_extension(name)) return invalid(name, "muss auf .pugc enden", "must end in .pugc");
  // Checked here, before anything moves: the file system would only say
  // "name too long" after the first rename.
  if (name.size() > kMaxNameBytes)
    return invalid(name, fmt::format("zu lang für das Dateisystem (höchstens {} Bytes)", kMaxNameBytes),
                   fmt::format("too long for the file system ({} bytes max)", kMaxNameBytes));
  return {};
}

std::string case_rename_temp_name(std::string_view new_name) {
  std::string out = ".";
  out += new_name;
  out += kTempSuffix;
  return out;
}

std::optional<std::string> case_rename_target(std::string_view entry) {
  if (entry.size() <= 1 + kTempSuffix.size() || entry.front() != '.' || !entry.ends_with(kTempSuffix))
    return std::nullopt;
  return std::string(entry.substr(1, entry.size() - 1 - kTempSuffix.size()));
}

}  // namespace vantrel::naming
