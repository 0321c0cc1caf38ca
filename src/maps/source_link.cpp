/*
 * Checks a link step by step and returns at the first broken rule. Length and white space come
 * first, then the scheme, and the site is cut out of what follows it. A link that passes is
 * returned trimmed but otherwise as typed, so a scheme in capitals stays so.
 */
#include "maps/source_link.hpp"

#include "platform/text.hpp"

namespace vantrel::source {

Result<std::optional<std::string>> validate_source_link(std::string_view link) {
  std::string_view t = text::trim(link);
  if (t.empty()) return std::optional<std::string>{};
  if (t.size() > kMaxLinkBytes) return Error::user("Der Quell-Link ist zu lang.", "The source link is too long.");
  if (text::contains_white_space(t))
    return Error::user("Der Quell-Link darf keine Leerzeichen enthalten.", "The source link must not contain spaces.");
  constexpr std::string_view kScheme = "https://";
  if (t.size() < kScheme.size() || text::to_lower(t.substr(0, kScheme.size())) != kScheme)
    return Error::user("Der Quell-Link muss mit https:// beginnen.", "The source link must start with https://.");
  std::string_view rest = t.substr(kScheme.size());
  // The site ends at the first slash, question mark or hash: "site/page?id=5" gives "site".
  // Without one, the whole rest is the site.
  std::string_view site = rest.substr(0, rest.find_first_of("/?#"));
  if (site.empty())
    return Error::user("Im Quell-Link fehlt die Adresse der Seite.", "The source link is missing the site address.");
  if (site.find('@') != std::string_view::npos)
    return Error::user("Der Quell-Link darf keine Zugangsdaten enthalten.",
                       "The source link must not contain login details.");
  return std::optional<std::string>(std::string(t));
}

}  // namespace vantrel::source
