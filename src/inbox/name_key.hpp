#pragma once
// The key under which the inbox tells that a downloaded file's name is a map
// of the library: name part, extra part and creator, version words dropped,
// only letters and digits in lower case. Names that differ only in version,
// punctuation or letter case share a key.
#include <string>
#include <string_view>

#include "naming/file_name.hpp"

namespace vantrel::inbox {

// The letters and digits (Unicode) of `text`, each lower-cased.
std::string alnum_lower(std::string_view text);
std::string name_key(std::string_view name);
// The same from the parts the file-name parser (built-in mode words) gave.
std::string name_key(const naming::FileNameParts& parts);

}  // namespace vantrel::inbox
