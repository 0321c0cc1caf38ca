#pragma once
// The key under which the inbox tells that a downloaded file's name is a map
// of the library: name part, extra part and creator, version words dropped,
// only letters and digits in lower case. Names that differ only in version,
// punctuation or letter case share a key.
#include <string>
#include <string_view>

namespace vantrel::inbox {

// The letters and digits (Unicode) of `text`, each lower-cased.
std::string alnum_lower(std::string_view text);
std::string name_key(std::string_view name);

}  // namespace vantrel::inbox
