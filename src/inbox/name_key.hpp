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

// The key under which the cleanup tells that two file names are one map:
// the name part (list number removed), "[" and the variant part when the
// name has one, "|" and the creator when it names one, each folded to
// letters and digits in lower case. Unlike `name_key` it keeps version
// words that the parser left in the name. Empty when the name part folds to
// nothing: such a file name is no map's identity.
std::string identity_key(std::string_view file_name);

}  // namespace vantrel::inbox
