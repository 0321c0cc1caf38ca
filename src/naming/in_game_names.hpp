#pragma once
// In-game names: every map gets a file name built from its parts as the naming
// options say, unique in the library without regard to case. Colliding maps
// first get their creator, then their category, then their version; names
// still shared after that are numbered "{stem} #{id}.pugc" except for one keeper.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vantrel::naming {

// Which optional parts the in-game name carries.
struct NamingOptions {
  bool category = true;
  bool version = false;
  bool creator = true;
  bool operator==(const NamingOptions&) const = default;
};

struct NameRequest {
  std::vector<std::string> aliases;  // of the map's category
  std::string current_file_name;     // without the in-game number prefix
  std::int64_t id = 0;
  std::optional<std::string> display_name;
  std::optional<std::string> category;
  std::optional<std::string> creator;
  std::optional<std::string> version;
  std::optional<std::string> variant_label;
  bool may_keep_contested = true;  // false for the inbox's extra entry
};

// What one name is built from; category, version and creator are given only
// when the request's level includes them.
struct StemNameInput {
  std::string_view current_file_name;
  std::optional<std::string_view> display_name;
  std::optional<std::string_view> category;
  std::optional<std::string_view> version;
  std::optional<std::string_view> creator;
  std::optional<std::string_view> variant_label;
  const std::vector<std::string>& aliases;
  std::size_t request = 0;  // the request's position in the list given
};
// The catalog's stem-name rule.
using StemNameBuilder = std::function<std::string(const StemNameInput&)>;

// Lower-cased stored file names of the archived version files.
using StoredNames = std::unordered_set<std::string>;

// Indices of the requests whose names (`names[i]` for request i) collide,
// ascending: shared by two or more requests without regard to case, or equal
// to a stored name that is not the request's own current file name.
std::vector<std::size_t> find_collisions(const std::vector<NameRequest>& requests,
                                         const std::vector<std::string>& names, const StoredNames& stored);

// The distinct lower-cased names that request i can carry at any level,
// before numbering: two requests can collide only where these meet, so the
// requests split into groups that `in_game_names` names independently (the
// kept library renames only the group a change touches).
std::vector<std::string> level_names(const std::vector<NameRequest>& requests, std::size_t i,
                                     const NamingOptions& options, const StemNameBuilder& build);

std::unordered_map<std::int64_t, std::string> in_game_names(const std::vector<NameRequest>& requests,
                                                            const NamingOptions& options,
                                                            const StoredNames& stored,
                                                            const StemNameBuilder& build);

}  // namespace vantrel::naming
