/*
 * Turns the text of a file drop into local paths. parse_uri_list cuts the text into trimmed lines
 * and passes those that are neither blank nor comments to file_uri_to_path, whose empty result
 * means "refused", so a bad line is skipped and the rest still counts. Nothing is kept between
 * calls; the string views point into the caller's text until a path is built.
 */
#include "shell/window/uri_list.hpp"

#include <algorithm>

namespace vantrel::shell {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `prefix` has to be given in lower case, because only `text` is folded.
bool has_prefix_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string file_uri_to_path(std::string_view uri) {
  if (!has_prefix_nocase(uri, "file:")) return {};
  std::string_view rest = uri.substr(5);
  // A query or fragment is not part of the path.
  if (auto cut = rest.find_first_of("?#"); cut != std::string_view::npos) rest = rest.substr(0, cut);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return {};
    std::string_view host = rest.substr(0, slash);
    // The length test turns the prefix match into a whole match, so "localhost.example" is
    // refused.
    if (!host.empty() && !(host.size() == 9 && has_prefix_nocase(host, "localhost"))) return {};
    rest = rest.substr(slash);
  }
  if (rest.empty() || rest[0] != '/') return {};
  std::string path;
  path.reserve(rest.size());
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '%') {
      // Both digits must be there: in "/a%4" the size is 4 and i is 2, so 2 + 2 >= 4 refuses it.
      if (i + 2 >= rest.size()) return {};
      int hi = hex_value(rest[i + 1]), lo = hex_value(rest[i + 2]);
      if (hi < 0 || lo < 0) return {};
      // "%23" gives 2 * 16 + 3 = 35, a '#' that stays in the path because the fragment was cut off
      // before decoding.
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    if (c == '\0') return {};
    path.push_back(c);
  }
  return path;
}

std::vector<std::string> parse_uri_list(std::string_view text) {
  std::vector<std::string> paths;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line[0] == '#') continue;
    std::string path = file_uri_to_path(line);
    if (path.empty()) continue;
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(std::move(path));
  }
  return paths;
}

}  // namespace vantrel::shell
