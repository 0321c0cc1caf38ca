#pragma once
// The outside sites the inbox knows by address: the mod site the bookmarklet
// reads, its delivery hosts, the chat service whose links people share, and
// the map showroom. The interface keeps the same values in
// ui/src/inbox/sites.ts; a test checks that the two agree.
#include <array>
#include <string_view>

namespace vantrel::sites {

// The mod site: its main domain, its PUBG section and search page.
inline constexpr std::string_view kModSiteDomain = "curseforge.com";
inline constexpr std::string_view kModSitePubgSection = "https://www.curseforge.com/pubg-battlegrounds/";
inline constexpr std::string_view kModSiteSearch = "https://www.curseforge.com/pubg-battlegrounds/search?search=";
// Where the mod site keeps a page's pictures.
inline constexpr std::string_view kMediaAttachments = "https://media.forgecdn.net/attachments/";
inline constexpr std::string_view kMediaAvatars = "https://media.forgecdn.net/avatars/";
// The domain its downloads come from.
inline constexpr std::string_view kFileDeliveryDomain = "forgecdn.net";
// The chat service: main domain, older application domain, its media variant.
inline constexpr std::array<std::string_view, 3> kChatDomains = {"discord.com", "discordapp.com", "discordapp.net"};
// The map showroom: no domain is known yet, so no host counts as one.
inline constexpr std::string_view kShowroomDomain = "";
inline constexpr std::string_view kShowroomName = "";

}  // namespace vantrel::sites
