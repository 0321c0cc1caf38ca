#pragma once
// Which info file belongs to a downloaded map file: by the file id in its
// download address on the mod site's CDN, else by the file names the info
// lists. Infos that contradict each other (different pages) give none.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inbox/info_files.hpp"

namespace vantrel::pugc_info {

enum class MatchedBy { FileId, FileName };
// "fileId", "filename".
const char* matched_by_name(MatchedBy m);

struct InfoPair {
  std::size_t index = 0;  // into the entry list
  MatchedBy matched_by = MatchedBy::FileName;
  std::optional<std::string> version;  // from the main file's label
  bool operator==(const InfoPair&) const = default;
};

// A file name reduced for pairing: trimmed, ".pugc" and a copy counter
// removed, lower-cased.
std::string file_name_key(std::string_view name);
// The file id of a download from the CDN: ".../files/<thousands>/<rest>/...".
std::optional<uint64_t> cdn_file_id(std::string_view download_url);

std::optional<InfoPair> pair_info(std::string_view pugc_name, const std::optional<std::string>& download_url,
                                  const std::vector<inbox::InfoFileEntry>& entries);
// The newest of candidates that agree on their page; none when they do not.
std::optional<std::size_t> choose_info(const std::vector<std::size_t>& candidates,
                                       const std::vector<inbox::InfoFileEntry>& entries);
// The next entry from `start` on that lists a file name with `key`.
std::optional<std::size_t> find_by_file_name(const std::vector<inbox::InfoFileEntry>& entries, std::string_view key,
                                             std::size_t start);

}  // namespace vantrel::pugc_info
