/*
 * Holds the built-in categories as constant tables and looks them up by key or by palette number.
 * Each category row points to one of the keyword arrays and repeats the colour and icon that the
 * style table gives for the same key; its last number is the position of that colour in the
 * palette. The lookups scan the tables from the front and change nothing, so they need no lock.
 */
#include "naming/builtin_categories.hpp"

#include <cstdlib>

namespace vantrel::naming {

namespace {

using sv = std::string_view;

// The category rows hold spans over these arrays, not copies, so the arrays must have static
// storage. Spellings that normalize() keeps apart need their own entry: "1 vs 1" and "1vs1" remain
// different, as a space separates words.
constexpr sv k1v1[] = {"1v1", "1 vs 1", "1vs1"};
constexpr sv kAim[] = {"aim map"};
constexpr sv kBomb[] = {"bomb"};
constexpr sv kBr[] = {"br", "battle royale", "battleroyale"};
constexpr sv kConquest[] = {"conquest", "king of the hill", "koth", "capture point", "domination"};
constexpr sv kCtf[] = {"ctf", "capture the flag"};
constexpr sv kFfa[] = {"ffa", "free for all"};
constexpr sv kFun[] = {"fun"};
constexpr sv kGungame[] = {"gungame", "gun game", "gg", "gunmode"};
constexpr sv kHide[] = {"hide and seek", "hide & seek", "hide n seek", "cat and mouse", "prop hunt", "prophunt"};
constexpr sv kKnockout[] = {"knockout", "fall guys", "takeshi", "hexagone", "hex a gone", "spleef", "floor is lava"};
constexpr sv kLogic[] = {"logic"};
constexpr sv kMelee[] = {"melee", "pan", "fist", "boxing", "knife", "sword"};
constexpr sv kOnlyup[] = {"onlyup", "only up"};
constexpr sv kPve[] = {"pve", "coop", "co-op", "tower defense", "wave defense"};
constexpr sv kRace[] = {"race", "racing", "parkour", "drift", "kz", "deathrun", "death run", "obby"};
constexpr sv kRush[] = {"rush", "rush mode"};
constexpr sv kSport[] = {"sport", "golf", "dodgeball", "football", "soccer", "basketball", "volleyball"};
// "2v2" to "5v5" count as team sizes, so category_aliases leaves them out for TDM and a "2v2 - "
// prefix is not stripped as the category's name.
constexpr sv kTdm[] = {"tdm", "team deathmatch", "deathmatch", "2v2", "3v3", "4v4", "5v5"};
constexpr sv kTraining[] = {"training", "trainer"};
constexpr sv kVehicle[] = {"vehicle", "derby",     "demolition", "glider",   "gliders",
                           "jetski",  "jet ski",   "car jump",   "dogfight", "dog fight"};
constexpr sv kZombie[] = {"zombie", "infection"};

}  // namespace

// The order matters: palette_color picks by position, so moving an entry recolours categories that
// take their colour from it.
const std::array<std::string_view, kBuiltinCount> PALETTE = {
    "#ff4f8b", "#ff9f1a", "#c62828", "#ffe03a", "#2fb2ff", "#f1ece2", "#d84dff", "#b9a3ff",
    "#1f9e7a", "#3ff0e0", "#c4ff2e", "#36d96b", "#ff5a1f", "#3446d6", "#a3855a", "#9aa62a",
    "#ff8a80", "#8a7dff", "#8796a8", "#ff1fb4", "#c0703a", "#ffc2e0"};

const std::array<BuiltinStyle, kBuiltinCount> BUILTIN_STYLES = {{
    {"1v1", "#ff4f8b", "swords"},
    {"AIM MAP", "#ff9f1a", "crosshair"},
    {"BOMB", "#c62828", "bomb"},
    {"BR", "#ffe03a", "parachute"},
    {"CONQUEST", "#2fb2ff", "flag"},
    {"FFA", "#f1ece2", "skull"},
    {"FUN", "#d84dff", "confetti"},
    {"GUNGAME", "#b9a3ff", "military-rank"},
    {"HIDE AND SEEK", "#1f9e7a", "eye-off"},
    {"LOGIC", "#3ff0e0", "puzzle"},
    {"ONLYUP", "#c4ff2e", "stairs-up"},
    {"RACE", "#36d96b", "stopwatch"},
    {"RUSH", "#ff5a1f", "bolt"},
    {"TDM", "#3446d6", "users-group"},
    {"TRAINING", "#a3855a", "target"},
    {"ZOMBIE", "#9aa62a", "biohazard"},
    {"CTF", "#ff8a80", "flag-3"},
    {"PVE", "#8a7dff", "robot"},
    {"VEHICLE", "#8796a8", "car"},
    {"SPORT", "#ff1fb4", "ball-football"},
    {"MELEE", "#c0703a", "karate"},
    {"KNOCKOUT", "#ffc2e0", "hexagons"},
}};

// The last field is the palette position, not the row: CTF is row 5 here but has colour 16. A new
// category needs an entry in all three tables and a higher kBuiltinCount; a table with too few
// entries still compiles and ends in empty ones.
const std::array<BuiltinCategory, kBuiltinCount> BUILTIN_CATEGORIES = {{
    {"1v1", k1v1, "#ff4f8b", "swords", 0},
    {"AIM MAP", kAim, "#ff9f1a", "crosshair", 1},
    {"BOMB", kBomb, "#c62828", "bomb", 2},
    {"BR", kBr, "#ffe03a", "parachute", 3},
    {"CONQUEST", kConquest, "#2fb2ff", "flag", 4},
    {"CTF", kCtf, "#ff8a80", "flag-3", 16},
    {"FFA", kFfa, "#f1ece2", "skull", 5},
    {"FUN", kFun, "#d84dff", "confetti", 6},
    {"GUNGAME", kGungame, "#b9a3ff", "military-rank", 7},
    {"HIDE AND SEEK", kHide, "#1f9e7a", "eye-off", 8},
    {"KNOCKOUT", kKnockout, "#ffc2e0", "hexagons", 21},
    {"LOGIC", kLogic, "#3ff0e0", "puzzle", 9},
    {"MELEE", kMelee, "#c0703a", "karate", 20},
    {"ONLYUP", kOnlyup, "#c4ff2e", "stairs-up", 10},
    {"PVE", kPve, "#8a7dff", "robot", 17},
    {"RACE", kRace, "#36d96b", "stopwatch", 11},
    {"RUSH", kRush, "#ff5a1f", "bolt", 12},
    {"SPORT", kSport, "#ff1fb4", "ball-football", 19},
    {"TDM", kTdm, "#3446d6", "users-group", 13},
    {"TRAINING", kTraining, "#a3855a", "target", 14},
    {"VEHICLE", kVehicle, "#8796a8", "car", 18},
    {"ZOMBIE", kZombie, "#9aa62a", "biohazard", 15},
}};

// Returns a copy, but its views refer to string literals and stay valid for the whole run.
std::optional<BuiltinStyle> builtin_style(std::string_view key) {
  for (const auto& s : BUILTIN_STYLES)
    if (s.key == key) return s;
  return std::nullopt;
}

// The pointer leads into the constant table, so the caller must not free it; it is null for an
// unknown key, and "ctf" does not find "CTF".
const BuiltinCategory* find_builtin(std::string_view key) {
  for (const auto& c : BUILTIN_CATEGORIES)
    if (c.key == key) return &c;
  return nullptr;
}

std::string_view palette_color(std::int64_t n) {
  // |n| mod 22 without overflow at INT64_MIN.
  const std::uint64_t u = n < 0 ? static_cast<std::uint64_t>(-(n + 1)) + 1 : static_cast<std::uint64_t>(n);
  // The unsigned remainder lies between 0 and 21, so the index is in range: 22 gives entry 0
  // again, and -23 becomes 23 and gives entry 1.
  return PALETTE[u % kBuiltinCount];
}

}  // namespace vantrel::naming
