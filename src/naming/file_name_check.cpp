/*
 * Tests a proposed map file name against a fixed order of rules and answers with the first one
 * broken, worded in German and English. The small predicates each cover one rule and look at the
 * text alone; validate_file_name puts them in order. A separate pair of functions wraps a name
 * into the temporary form for a case-only rename and unwraps it again, sharing one suffix.
 */
#include "naming/file_name_check.hpp"

#include <array>
#include <fmt/format.h>

#include "platform/text.hpp"

namespace vantrel::naming {
namespace {

// Both case_rename functions rely on this text. After a change, temporary names already on disk
// would no longer be recognised.
constexpr std::string_view kTempSuffix = ".quorvik-rename";

// Folds A–Z only; other bytes must match exactly, which is enough for the superscript digits in
// the device list.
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
    // Where char is signed, bytes of non-ASCII characters are negative and would count as below 32
    // without the cast.
    auto u = static_cast<unsigned char>(ch);
    if (u < 32) return true;
    switch (ch) {
      case '"': case '*': case ':': case '<': case '>': case '?': case '|': return true;
      default: break;
    }
  }
  return false;
}

// The controls of text direction (Unicode Bidi_Control). Invisible, they
// make a name show as another: "\u202eCUGP.exe" reads as "exe.PUGC".
bool has_direction_control(std::string_view name) {
  for (std::size_t pos = 0; pos < name.size();) {
    char32_t c = text::decode(name, pos);
    if (c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
      return true;
  }
  return false;
}

// A leading blank does not show, and a leading dot hides the file on Linux
// (and marks the program's own temporary names).
bool begins_hidden(std::string_view name) {
  if (name.empty()) return false;
  if (name.front() == '.') return true;
  std::size_t pos = 0;
  return text::is_white_space(text::decode(name, pos));
}

Error invalid(std::string_view name, std::string_view de, std::string_view en) {
  const std::string shown = error::shortened(name);
  return Error::user(fmt::format("Ungültiger Dateiname „{}“: {}", shown, de),
                     fmt::format("Invalid file name “{}”: {}", shown, en));
}

}  // namespace

bool is_reserved_name(std::string_view name) {
  static constexpr std::array<std::string_view, 32> kDevices = {
      "CON",  "PRN",  "AUX",  "NUL",  "CONIN$", "CONOUT$", "COM0",  "COM1",  "COM2",  "COM3",  "COM4",
      "COM5", "COM6", "COM7", "COM8", "COM9",   "COM¹",    "COM²",  "COM³",  "LPT0",  "LPT1",  "LPT2",
      "LPT3", "LPT4", "LPT5", "LPT6", "LPT7",   "LPT8",    "LPT9",  "LPT¹",  "LPT²",  "LPT³"};
  // The text before the first dot counts, without trailing white space: "nul.old.pugc" and "NUL
  // .pugc" are reserved, "COM10.pugc" is not. Without a dot the whole name is compared.
  std::string_view base = name.substr(0, name.find('.'));
  base = text::trim_end(base);
  for (std::string_view d : kDevices)
    if (ascii_iequal(base, d)) return true;
  return false;
}

// Uses the last dot, so "Arena.v2.PUGC" passes. ".pugc" and " .pugc" fail for want of a stem.
bool has_pugc_extension(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  return ascii_iequal(name.substr(dot + 1), "pugc") && !text::trim(name.substr(0, dot)).empty();
}

// The order decides which reason is shown: "a/b:c" is reported as a path, and "NUL" as reserved
// rather than as lacking the ending. An empty Status means the name passed.
Status validate_file_name(std::string_view name) {
  if (text::trim(name).empty()) return invalid(name, "leer", "empty");
  if (name.find_first_of("/\\") != std::string_view::npos)
    return invalid(name, "nur ein Dateiname, kein Pfad", "only a file name, not a path");
  if (has_forbidden_char(name))
    return invalid(name, "enthält unter Windows verbotene Zeichen", "contains characters that Windows does not allow");
  if (has_direction_control(name))
    return invalid(name, "enthält unsichtbare Steuerzeichen der Schreibrichtung",
                   "contains invisible text-direction controls");
  if (is_reserved_name(name)) return invalid(name, "unter Windows reservierter Name", "name reserved by Windows");
  if (!has_pugc_extension(name)) return invalid(name, "muss auf .pugc enden", "must end in .pugc");
  if (begins_hidden(name))
    return invalid(name, "darf nicht mit Leerraum oder einem Punkt beginnen", "must not begin with a blank or a dot");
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

// The length test keeps the leading dot and the suffix's own dot from being the same byte, and
// leaves at least one byte for the name. ".Arena.pugc.quorvik-rename" has 26 bytes; less 1 and 15,
// the 10 of "Arena.pugc" remain.
std::optional<std::string> case_rename_target(std::string_view entry) {
  if (entry.size() <= 1 + kTempSuffix.size() || entry.front() != '.' || !entry.ends_with(kTempSuffix))
    return std::nullopt;
  return std::string(entry.substr(1, entry.size() - 1 - kTempSuffix.size()));
}

}  // namespace vantrel::naming
