#pragma once
// Where a map came from: the source link a user or an info file gives for
// its page, checked before it is stored, and the download origin that the
// browser left on the file (user.xdg.origin.url, user.xdg.referrer.url).
// Below the library so that its scan fills in the origin by the same rules
// as the inbox.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "inbox/sites.hpp"

namespace vantrel::source {

// Where a file was downloaded from.
struct DownloadOrigin {
  // "curseforge", "showroom" or "discord", else the download host itself.
  std::string download_host;
  // The download address, cut before its first "?" or "#".
  std::string download_url;
  // The showroom's map id, only for kind "showroom".
  std::optional<std::string> showroom_id;
  bool operator==(const DownloadOrigin&) const = default;
};

// The host of an "https://" or "http://" address in lower case, without
// user data and port; nothing unless it is ASCII letters, digits, "-", ".".
std::optional<std::string> url_host(std::string_view url);

// The source kind of a host (see DownloadOrigin::download_host).
std::string origin_kind(std::string_view host, std::string_view showroom_domain = sites::kShowroomDomain);

// The origin from the two attribute values as read (raw bytes). A value over
// 16,384 bytes, holding a control character, or without a usable host counts
// as none; the download address wins over the referrer page.
std::optional<DownloadOrigin> origin_from_values(const std::optional<std::string>& host_url,
                                                 const std::optional<std::string>& referrer_url,
                                                 std::string_view showroom_domain = sites::kShowroomDomain);

// The origin the browser recorded on `path`; never fails (nothing then).
std::optional<DownloadOrigin> read_zone_identifier(const std::filesystem::path& path);

// A source link as stored: nothing for a blank text, else the trimmed text
// once it passes the checks (length, no spaces or control characters, an
// http(s) scheme, a site address, no login details); a user error otherwise.
Result<std::optional<std::string>> validate_source_link(std::string_view link);

}  // namespace vantrel::source
