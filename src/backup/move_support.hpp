#pragma once
// What the take-over's files share: its log target and the one way it looks
// at a path.
#include <array>
#include <filesystem>
#include <optional>

#include "core/result.hpp"

namespace vantrel::data_move {

inline constexpr const char* kLogTarget = "quorvik_lib::data_move";

// The type of the entry at `p` itself (a link is a link, never followed);
// nothing when it does not exist (ENOENT, ENOTDIR); any other failure to
// look is an Io error.
inline Result<std::optional<std::filesystem::file_type>> look(const std::filesystem::path& p) {
  std::error_code ec;
  auto st = std::filesystem::symlink_status(p, ec);
  if (st.type() == std::filesystem::file_type::not_found) return std::optional<std::filesystem::file_type>{};
  if (ec) return Error::io(ec.value(), "look at " + p.string());
  return std::optional<std::filesystem::file_type>{st.type()};
}

// E1 and E2: the data folder's siblings named by the earlier identifiers,
// the first earlier one first.
std::array<std::filesystem::path, 2> earlier_folders(const std::filesystem::path& data_dir);

inline bool is_kind(const Result<std::optional<std::filesystem::file_type>>& r, std::filesystem::file_type t) {
  return r && *r && **r == t;
}

}  // namespace vantrel::data_move
