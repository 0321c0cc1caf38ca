#pragma once
// The info files the browser bookmarklet writes from a map's page on the mod
// site: the strict reader that turns a document into a checked and cleaned
// record, the text cleaning it applies, and the record's JSON form. The
// reader trusts nothing: every text is cleaned and cut, every list capped,
// and a document that fails a required test is no info at all.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantrel::pugc_info {

// Larger documents are refused before they are parsed.
inline constexpr std::size_t kMaxInfoBytes = 262144;

struct MainFile {
  uint64_t id = 0;
  std::string label;
  std::optional<std::string> name;
  bool operator==(const MainFile&) const = default;
};

struct PugcInfo {
  std::string url;
  std::string title;
  std::optional<std::string> creator;
  std::vector<std::string> categories;
  std::vector<uint64_t> file_ids;
  std::vector<std::string> file_names;
  std::optional<std::string> summary;
  std::optional<std::string> description;
  std::optional<MainFile> main_file;
  std::vector<std::string> images;
  bool operator==(const PugcInfo&) const = default;
};

// The record, or nothing when the document is refused (no reason, no log).
std::optional<PugcInfo> parse_info(std::string_view text);

// One line: control and invisible format characters become spaces, white
// space runs become one space, the ends are trimmed, then the first `limit`
// characters are kept (the cut is not trimmed again).
std::string clean_line(std::string_view text, std::optional<std::size_t> limit);
// A description in the bookmarklet's Markdown subset: line ends unified,
// blank-line runs collapsed to one, indentation capped at 32, fenced blocks
// kept as written less invisible characters, at most 20,000 characters.
std::string clean_description(std::string_view text);
// A picture address on the mod site's CDN in its plain form: the attachments
// or avatars prefix, then only [A-Za-z0-9._/-] in non-empty segments that
// are not "." or "..", at most 500 bytes.
bool is_curseforge_image_url(std::string_view url);

// The record's JSON fields in their order, added to `out` (an object).
void add_json_fields(const PugcInfo& info, nlohmann::ordered_json& out);

}  // namespace vantrel::pugc_info
