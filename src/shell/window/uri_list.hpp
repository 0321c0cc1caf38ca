#pragma once
// `text/uri-list` as it arrives with a drop: one address per line (CR LF or
// LF), comment lines beginning with '#'. Only local `file:` addresses become
// paths; others are left out.
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::shell {

// Absolute local paths, percent-decoded, in the order given, without repeats.
std::vector<std::string> parse_uri_list(std::string_view text);

// One `file:` address → its local path; empty when it is not a local file
// address (another host, relative, a NUL byte, a bad escape).
std::string file_uri_to_path(std::string_view uri);

}  // namespace vantrel::shell
