#pragma once
// The check of a map's source link (a page on the mod site), as the edit
// dialog and the inbox store it.
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace vantrel::source {

inline constexpr std::size_t kMaxLinkBytes = 2048;

// Trimmed; an empty link is none. Otherwise the link, or the first rule it
// breaks: too long, white space, not https, no site, login details.
Result<std::optional<std::string>> validate_source_link(std::string_view link);

}  // namespace vantrel::source
