/*
 * Decides from the text of an address alone whether it may go to the system or counts as one of
 * the program's own. Schemes for the opener match in any letter case, while the program's origin
 * must match exactly; on_decide_policy relies on the latter for navigations.
 */
#include "shell/window/url_checks.hpp"

#include <array>

#include "shell/window/page_api.hpp"

namespace vantrel::shell {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (lower(text[i]) != prefix[i]) return false;
  return true;
}

}  // namespace

bool opener_allows(std::string_view url) {
  // As unsigned char, bytes from 0x80 up stay large instead of negative, so UTF-8 letters pass
  // this test.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  constexpr std::array<std::string_view, 4> kScope{"http://", "https://", "mailto:", "tel:"};
  for (std::string_view prefix : kScope)
    if (starts_with_nocase(url, prefix)) return true;
  return false;
}

bool is_app_uri(std::string_view uri) {
  std::string_view origin = page::kAppOrigin;
  if (!uri.starts_with(origin)) return false;
  std::string_view rest = uri.substr(origin.size());
  // Exactly the origin, or the origin followed by its path, query or fragment
  // (not "vantrel://localhost.example/…" or "…:8080").
  return rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#';
}

}  // namespace vantrel::shell
