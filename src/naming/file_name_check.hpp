#pragma once
// The check every name passes before it becomes a map file name (renames,
// restores, the tidy-up), and the temporary name of a rename that changes
// only the letter case. Pure text rules: no file, no catalog.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace vantrel::naming {

// The longest file name the file systems we run on store (bytes, not
// characters: an umlaut takes two, a CJK character three).
inline constexpr std::size_t kMaxNameBytes = 255;

// The device names the game's own platform refuses as file names, compared
// without regard to ASCII case on the text before the first ".".
bool is_reserved_name(std::string_view name);
// Ends in ".pugc" (ASCII case ignored) with a stem that is not blank.
bool has_pugc_extension(std::string_view name);
// "Invalid file name “{name}”: {reason}" for the first rule the name breaks:
// blank, a path, a forbidden character, a control of text direction, a
// reserved device name, no .pugc ending, a leading blank or dot, longer than
// the file system allows. The name is quoted cut after 80 characters.
Status validate_file_name(std::string_view name);

// The hidden name a case-only rename passes through: ".{new}.quorvik-rename".
std::string case_rename_temp_name(std::string_view new_name);
// The new name inside such a temporary name, or nothing for any other name.
std::optional<std::string> case_rename_target(std::string_view entry);

}  // namespace vantrel::naming
