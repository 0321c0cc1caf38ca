#pragma once
// The naming options: which optional parts the in-game names carry, kept as
// the flags pubg_name.category (default on), pubg_name.version (default off)
// and pubg_name.creator (default on).
#include "db/db.hpp"
#include "naming/in_game_names.hpp"

namespace vantrel::db {

inline constexpr std::string_view kNameCategory = "pubg_name.category";
inline constexpr std::string_view kNameVersion = "pubg_name.version";
inline constexpr std::string_view kNameCreator = "pubg_name.creator";

// The three flags with their defaults. The caller holds the lock.
Result<naming::NamingOptions> get_naming_options(Conn& c);
// Writes, in one transaction, only the keys whose value differs from the one
// in effect (a default stays without a row). The caller holds the lock.
Status set_naming_options(Conn& c, const naming::NamingOptions& options);

}  // namespace vantrel::db
