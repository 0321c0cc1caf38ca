/*
 * Turns addresses into a short account of where a map came from, and checks source links before
 * they are stored. For the browser's record, read_zone_identifier reads two raw attribute values
 * and origin_from_values picks the first with a usable host; url_host, origin_kind and showroom_id
 * then fill in the result. Trouble on that path yields nothing instead of an error, while
 * validate_source_link, which handles text given by a user, answers with a user error. No state is
 * kept between calls.
 */
#include "inbox/source.hpp"

#include "platform/files.hpp"
#include "platform/text.hpp"

namespace vantrel::source {
namespace {

// Browsers write short addresses; a longer value is not taken for one.
constexpr std::size_t kMaxOriginValue = 16384;
// Counted in bytes after trimming, not in characters.
constexpr std::size_t kMaxSourceLink = 2048;
constexpr char32_t kByteOrderMark = 0xFEFF;

// Folds only `text`, so `prefix` must be given in lower case.
bool ascii_lower_starts_with(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Host equal to the domain or a subdomain of it; an empty domain (a site we
// know no address of) matches nothing.
bool on_domain(std::string_view host, std::string_view domain) {
  if (domain.empty()) return false;
  if (host == domain) return true;
  // The dot test keeps lookalikes out: "media.forgecdn.net" has a dot right before "forgecdn.net"
  // (18 - 12 - 1 = index 5) and matches, while "myforgecdn.net" has a "y" there and does not.
  return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

// The C0 range, DEL and the C1 range, as code points.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Works on decoded characters because the bytes 0x80 to 0x9F also occur inside ordinary multi-byte
// UTF-8 characters. text::decode moves `pos` on.
bool has_control(std::string_view s) {
  for (std::size_t pos = 0; pos < s.size();)
    if (is_control(text::decode(s, pos))) return true;
  return false;
}

// An attribute value as an address text: decoded, trimmed, byte-order marks
// before it dropped; nothing when empty, oversized or holding a control
// character (a browser writes none of these).
std::optional<std::string> origin_value(const std::optional<std::string>& raw) {
  // The size is tested on the raw bytes, before any decoding work is spent on them.
  if (!raw || raw->size() > kMaxOriginValue) return std::nullopt;
  std::string decoded = text::to_valid_utf8(*raw);
  std::string_view v = text::trim(decoded);
  // Trims again after each mark, so a run of marks with spaces between them goes too; `pos` is
  // then the length of the mark just decoded.
  for (;;) {
    std::size_t pos = 0;
    if (v.empty() || text::decode(v, pos) != kByteOrderMark) break;
    v = text::trim(v.substr(pos));
  }
  if (v.empty() || has_control(v)) return std::nullopt;
  return std::string(v);
}

// The 8-4-4-4-12 form of a GUID, with hex digits in either case and no braces.
bool is_guid(std::string_view s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

// The id is the path segment after the first "/api/maps/", up to the next "/" or the end. The
// caller has already cut the query, which would otherwise stick to the segment and fail the GUID
// test.
std::optional<std::string> showroom_id(std::string_view url) {
  constexpr std::string_view kMaps = "/api/maps/";
  auto at = url.find(kMaps);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view segment = url.substr(at + kMaps.size());
  segment = segment.substr(0, segment.find('/'));
  if (!is_guid(segment)) return std::nullopt;
  return std::string(segment);
}

}  // namespace

std::optional<std::string> url_host(std::string_view url) {
  std::string_view rest;
  if (url.starts_with("https://")) {
    rest = url.substr(8);
  } else if (url.starts_with("http://")) {
    rest = url.substr(7);
  } else {
    return std::nullopt;
  }
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  rest = text::trim(rest.substr(0, rest.find(':')));
  if (rest.empty()) return std::nullopt;
  std::string host(rest);
  for (char& c : host) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!allowed) return std::nullopt;
  }
  return host;
}

std::string origin_kind(std::string_view host, std::string_view showroom_domain) {
  if (on_domain(host, sites::kModSiteDomain) || on_domain(host, sites::kFileDeliveryDomain)) return "curseforge";
  if (on_domain(host, showroom_domain)) return "showroom";
  // A plain suffix, as the chat service's links have always been told apart.
  for (std::string_view chat : sites::kChatDomains)
    if (host.ends_with(chat)) return "discord";
  return std::string(host);
}

std::optional<DownloadOrigin> origin_from_values(const std::optional<std::string>& host_url,
                                                 const std::optional<std::string>& referrer_url,
                                                 std::string_view showroom_domain) {
  std::optional<std::string> address;
  // A value without a usable host does not block the next one: with "about:blank" as the download
  // address, the referrer supplies both the kind and the stored address.
  for (const auto* raw : {&host_url, &referrer_url}) {
    auto value = origin_value(*raw);
    if (value && url_host(*value)) {
      address = std::move(value);
      break;
    }
  }
  if (!address) return std::nullopt;
  // Without a "?" or "#" the search gives npos, and the minimum keeps the full length.
  address->resize(std::min(address->size(), address->find_first_of("?#")));
  auto host = url_host(*address);
  if (!host) return std::nullopt;
  DownloadOrigin origin;
  origin.download_host = origin_kind(*host, showroom_domain);
  // Must come before the next line, which moves the address away.
  if (origin.download_host == "showroom") origin.showroom_id = showroom_id(*address);
  origin.download_url = std::move(*address);
  return origin;
}

std::optional<DownloadOrigin> read_zone_identifier(const std::filesystem::path& path) {
  platform::DownloadOrigin raw = platform::read_download_origin(path);
  return origin_from_values(raw.url, raw.referrer);
}

Result<std::optional<std::string>> validate_source_link(std::string_view link) {
  std::string_view t = text::trim(link);
  // A blank text is a success without a link, not an error.
  if (t.empty()) return std::optional<std::string>();
  if (t.size() > kMaxSourceLink) return Error::user("Der Quell-Link ist zu lang.", "The source link is too long.");
  for (std::size_t pos = 0; pos < t.size();) {
    char32_t c = text::decode(t, pos);
    if (text::is_white_space(c) || is_control(c))
      return Error::user("Der Quell-Link darf keine Leerzeichen enthalten.",
                         "The source link must not contain spaces.");
  }
  std::size_t scheme = ascii_lower_starts_with(t, "https://") ? 8 : ascii_lower_starts_with(t, "http://") ? 7 : 0;
  if (scheme == 0)
    return Error::user("Der Quell-Link muss mit https:// beginnen.", "The source link must start with https://.");
  std::string_view site = t.substr(scheme);
  site = site.substr(0, site.find_first_of("/?#"));
  if (site.empty())
    return Error::user("Im Quell-Link fehlt die Adresse der Seite.", "The source link is missing the site address.");
  if (site.find('@') != std::string_view::npos)
    return Error::user("Der Quell-Link darf keine Zugangsdaten enthalten.",
                       "The source link must not contain login details.");
  return std::optional<std::string>(std::string(t));
}

}  // namespace vantrel::source
