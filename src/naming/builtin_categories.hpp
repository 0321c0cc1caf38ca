#pragma once
// The categories that come with the program, their colours and icons, and the
// palette for categories without a colour of their own. One table, read by the
// catalog when it creates or restores the built-in rows.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vantrel::naming {

struct BuiltinCategory {
  std::string_view key;  // also the initial name
  std::span<const std::string_view> keywords;  // stored order
  std::string_view color;
  std::string_view icon;
  std::size_t palette_index;
};

struct BuiltinStyle {
  std::string_view key;
  std::string_view color;
  std::string_view icon;
};

inline constexpr std::size_t kBuiltinCount = 22;
inline constexpr std::string_view kDefaultIcon = "tag";

// In byte order of the key; the position is the default sort order.
extern const std::array<BuiltinCategory, kBuiltinCount> BUILTIN_CATEGORIES;
// In palette order: the sixteen older keys, then CTF, PVE, VEHICLE, SPORT,
// MELEE, KNOCKOUT. Entry i has the colour PALETTE[i].
extern const std::array<BuiltinStyle, kBuiltinCount> BUILTIN_STYLES;
extern const std::array<std::string_view, kBuiltinCount> PALETTE;

// Colour and icon of a built-in key (exact, case-sensitive).
std::optional<BuiltinStyle> builtin_style(std::string_view key);
// The built-in row with that key (exact), or nothing.
const BuiltinCategory* find_builtin(std::string_view key);
// PALETTE[|n| mod 22]: the colour of a category without one (n = its id) and
// of a new one (n = the number of rows before it).
std::string_view palette_color(std::int64_t n);

}  // namespace vantrel::naming
